// A command line that only makes the shell become a program: "exec", the
// program and its arguments, every word literal (plain characters, quoted
// text, backslash escapes), nothing the shell would expand, redirect or
// run itself. Such a line runs the same program with the same arguments
// whether or not a shell reads it first, so system() may start the program
// itself and spare the shell's own start.
#pragma once

#include <string>
#include <vector>

class ExecCommand {
public:
	explicit ExecCommand(const char* line);

	// False when only a shell can tell what the line does.
	bool IsLiteral() const { return fLiteral; }
	// The program, then its arguments, as the shell would pass them.
	const std::vector<std::string>& Words() const { return fWords; }

private:
	bool _Parse(const char* line);
	bool _Word(const char** cursor, std::string* word);
	static bool _SingleQuoted(const char** cursor, std::string* word);
	static bool _DoubleQuoted(const char** cursor, std::string* word);

	std::vector<std::string> fWords;
	bool fLiteral;
};
