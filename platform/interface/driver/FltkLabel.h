// Text for FLTK labels. FLTK reads "@" in a label as the start of a symbol,
// and "&" in the label of a button or menu item as a shortcut mark; a label
// of the platform means its characters.
#pragma once

#include <string>

inline std::string fltk_label(const std::string& text, bool shortcutMarks)
{
	std::string label;
	for (char c : text) {
		if (c == '@' || (shortcutMarks && c == '&'))
			label.push_back(c);
		label.push_back(c);
	}
	return label;
}
