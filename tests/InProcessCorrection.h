// The engine on one real file in this process, as HandleRefs calls it: the
// entry and the open file made from the file's ref, its leaf name and an
// old type, and what the engine printed.
#pragma once

#include <functional>
#include <string>

class JobObserver;

namespace testing_files {

struct Correction {
	std::string printed;
	std::string finalName;  // the entry's name afterwards
};

// Corrects the file at `path`, given `oldType` as its type before.
// `beforeEngine` runs once the file is open, right before the engine; the
// engine tells `observer`, where one is given. The engine is expected to
// leave the caller's name and old type as they were.
Correction CorrectInProcess(const std::string& path, const char* oldType,
	const std::function<void()>& beforeEngine = {}, JobObserver* observer = nullptr);

}  // namespace testing_files
