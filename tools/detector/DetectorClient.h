// DetectorClient: mimeset's side of the detection service.
//
// It hands the service the open file and waits for the type, all within
// kPatience. Whatever goes wrong only means that mimeset detects by itself:
// no runtime directory or no detector program (no service), no service yet
// (then one is started for the next file), a service that is busy, slow,
// dies, answers nonsense or is not the user's own.
#pragma once

#include <SupportDefs.h>

#include <string>

class DetectorClient {
public:
	// From connecting to the answer.
	static constexpr int kPatience = 300;  // milliseconds

	// B_OK with the type of the content of `fd` ("" when it names no
	// format); any error when the service did not answer.
	static status_t Ask(int fd, std::string* type);

private:
	static status_t _Connect(const std::string& program, int* socket);
	static status_t _Exchange(int socket, int fd, std::string* type);
};
