#include "JobObserver.h"

namespace {

class NobodyObserver : public JobObserver {
public:
	void FileRenamed(const BNode*, const BEntry*, const char*) override {}
	void FileKept(const char*, FileOutcome, const char*) override {}
};

}  // namespace

JobObserver& JobObserver::Nobody()
{
	// It keeps nothing, so one serves every thread.
	static NobodyObserver nobody;
	return nobody;
}
