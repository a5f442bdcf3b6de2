// CorrectionStyle: what a job does to each of its files. It travels as an
// int8, in a job message's "style" and in the settings file, and is taken
// as it comes: a value that is none of these makes a job do nothing to its
// files.
#pragma once

#include <SupportDefs.h>

enum class CorrectionStyle : int8 {
	kCorrectOrAdd = 0,
	kCorrectExisting = 1,
	kRemove = 2,
	kAsk = 3,
	// The style menu's answer when nothing was chosen.
	kNoneChosen = -1,
};
