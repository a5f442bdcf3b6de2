// BVolume: the file system a node lies on, as BNode::GetVolume() finds it.
#pragma once

#include <SupportDefs.h>

#include <sys/types.h>

class BVolume {
public:
	BVolume() = default;

	status_t InitCheck() const { return fStatus; }
	dev_t Device() const { return fDevice; }
	// Whether the file system keeps the attributes of its nodes itself, on
	// the volume. Where it does not, the platform keeps them for it, off
	// the volume: they do not survive a restart (Node.h).
	bool KnowsAttr() const { return fKnowsAttr; }

private:
	friend class BNode;

	dev_t fDevice = 0;
	bool fKnowsAttr = false;
	status_t fStatus = B_NO_INIT;
};
