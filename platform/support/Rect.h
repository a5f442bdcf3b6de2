// BRect: left, top, right and bottom, edges included: BRect(0, 0, 9, 9) is
// ten pixels wide, and Width() is 9.
#pragma once

#include <Point.h>
#include <SupportDefs.h>

#include <cmath>

class BRect {
public:
	// The default is invalid, with right below left, so it contains no point; its Width() is -1.
	constexpr BRect() : left(0), top(0), right(-1), bottom(-1) {}
	constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

	float Width() const { return right - left; }
	float Height() const { return bottom - top; }
	// Rounds up, so a width of 9.2 gives 10.
	int32 IntegerWidth() const { return static_cast<int32>(std::ceil(Width())); }
	int32 IntegerHeight() const { return static_cast<int32>(std::ceil(Height())); }
	BPoint LeftTop() const { return BPoint(left, top); }
	BPoint RightBottom() const { return BPoint(right, bottom); }
	// A rectangle of a single point is valid, although its width and height are 0.
	bool IsValid() const { return left <= right && top <= bottom; }
	bool Contains(BPoint p) const
	{
		return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
	}

	// Moves without resizing: (10, 20, 30, 40) taken to (0, 0) shifts by -10 and -20 and becomes
	// (0, 0, 20, 20).
	void OffsetTo(BPoint p) { OffsetBy(p.x - left, p.y - top); }
	void OffsetBy(float dx, float dy)
	{
		left += dx; right += dx; top += dy; bottom += dy;
	}
	bool operator==(const BRect& o) const
	{
		return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
	}

	float left;
	float top;
	float right;
	float bottom;
};
