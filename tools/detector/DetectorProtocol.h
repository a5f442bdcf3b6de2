// DetectorProtocol: what mimeset and the detection service say to each other.
//
// One request a connection, on a SOCK_SEQPACKET socket, so that each message
// arrives whole or not at all. The client sends DETECTOR_REQUEST (the magic
// "TwDt" and the protocol's version, DetectorName.h) with exactly one
// descriptor (SCM_RIGHTS): its open file. The service answers with one message: 'T' and the type, 'N'
// when the content names no format, or 'F' when it could not tell, and the
// client then detects by itself. Any other request is answered by closing
// the connection. Every read is bounded by the buffer it reads into.
#pragma once

#include "DetectorName.h"

#include <SupportDefs.h>

#include <string>

class DetectorProtocol {
public:
	static constexpr char kRequest[DETECTOR_REQUEST_SIZE + 1] = DETECTOR_REQUEST;
	static constexpr size_t kRequestSize = DETECTOR_REQUEST_SIZE;
	static constexpr size_t kMaxTypeLength = DETECTOR_MAX_TYPE_LENGTH;

	// The client's side.
	static status_t SendRequest(int socket, int fd);
	// B_OK with the type ("" for none), B_ERROR when the service could not
	// tell, B_BAD_REPLY for anything malformed or a connection closed early.
	static status_t ReceiveAnswer(int socket, std::string* type);

	// The service's side. B_OK with the request's descriptor, which the
	// caller closes; an error, with every descriptor that came closed,
	// for anything but a well-formed request.
	static status_t ReceiveRequest(int socket, int* fd);
	// Answers with the type, or that it could not tell (nullptr).
	static status_t SendAnswer(int socket, const std::string* type);

	// Waits until the socket has something to read, at most `milliseconds`.
	static status_t WaitReadable(int socket, int milliseconds);
};
