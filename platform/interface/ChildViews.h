// ChildViews: the ordered list of views added to a view or to a window, kept
// in step with the native side. Views and windows hold the same kind of
// list, so one piece of code serves both.
//
// Threading: called on the thread that owns the window, like the view calls.
#pragma once

#include <View.h>

#include "driver/ViewDriver.h"

#include <algorithm>
#include <vector>

class ChildViews {
public:
	// Inserts in front of `before`, or appends when it is null or not in the
	// list, and the native side likewise under `parentDriver` (a ViewDriver
	// or a WindowDriver). A view that has a parent or window already is left
	// as it is.
	template<typename ParentDriver>
	static void Add(std::vector<BView*>& children, BView* child, BView* before,
		BWindow* window, BView* parent, ParentDriver* parentDriver)
	{
		if (child == nullptr || child->fParent != nullptr || child->fWindow != nullptr)
			return;
		auto position = std::find(children.begin(), children.end(), before);
		if (before == nullptr)
			position = children.end();
		ViewDriver* beforeDriver = position != children.end() ? (*position)->fDriver : nullptr;
		children.insert(position, child);
		child->_Attach(window, parent);
		if (parentDriver != nullptr && child->fDriver != nullptr)
			parentDriver->AddChild(child->fDriver, beforeDriver);
	}

	static bool Remove(std::vector<BView*>& children, BView* child)
	{
		auto found = std::find(children.begin(), children.end(), child);
		if (child == nullptr || found == children.end())
			return false;
		children.erase(found);
		child->_Attach(nullptr, nullptr);
		if (child->fDriver != nullptr)
			child->fDriver->RemoveFromParent();
		return true;
	}

	static BView* At(const std::vector<BView*>& children, int32 index)
	{
		if (index < 0 || index >= static_cast<int32>(children.size()))
			return nullptr;
		return children[index];
	}
};
