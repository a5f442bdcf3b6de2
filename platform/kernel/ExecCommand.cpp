/*
 * Splits an "exec" line into literal words, giving up at the first thing that needs a shell.
 * _Parse calls _Word for each word, and _Word passes quoted stretches to the quote readers; all
 * move one shared cursor, so adjoining pieces make one word: a'b c'"d" gives ab cd.
 */
#include "ExecCommand.h"

#include <cctype>
#include <cstring>

namespace {

const char* const kExec = "exec ";

// Unquoted characters that mean nothing to the shell anywhere in a word.
bool is_plain(char c)
{
	// strchr also finds the terminating null, hence the check before it.
	return isalnum(static_cast<unsigned char>(c))
		|| (c != '\0' && strchr("_-./,:+@%=", c) != nullptr);
}

}  // namespace

ExecCommand::ExecCommand(const char* line)
{
	fLiteral = _Parse(line);
	if (!fLiteral)
		fWords.clear();
}

bool ExecCommand::_Parse(const char* line)
{
	if (strncmp(line, kExec, strlen(kExec)) != 0)
		return false;
	const char* cursor = line + strlen(kExec);
	while (true) {
		while (*cursor == ' ')
			cursor++;
		if (*cursor == '\0')
			break;
		std::string word;
		if (!_Word(&cursor, &word))
			return false;
		fWords.push_back(word);
	}
	// "exec" alone, or with an option of its own, is the shell's business.
	return !fWords.empty() && !fWords[0].empty() && fWords[0][0] != '-';
}

bool ExecCommand::_Word(const char** cursor, std::string* word)
{
	const char*& c = *cursor;
	while (*c != '\0' && *c != ' ') {
		if (*c == '\'') {
			if (!_SingleQuoted(cursor, word))
				return false;
		} else if (*c == '"') {
			if (!_DoubleQuoted(cursor, word))
				return false;
		} else if (*c == '\\') {
			// The shell drops a backslash with its newline instead of keeping a character.
			if (c[1] == '\0' || c[1] == '\n')
				return false;
			word->push_back(c[1]);
			c += 2;
		} else if (is_plain(*c)) {
			word->push_back(*c++);
		} else {
			return false;
		}
	}
	return true;
}

bool ExecCommand::_SingleQuoted(const char** cursor, std::string* word)
{
	const char* end = strchr(*cursor + 1, '\'');
	if (end == nullptr)
		return false;
	word->append(*cursor + 1, end);
	*cursor = end + 1;
	return true;
}

// Inside double quotes a backslash escapes only $ ` " \ and a newline.
bool ExecCommand::_DoubleQuoted(const char** cursor, std::string* word)
{
	const char* c = *cursor + 1;
	for (; *c != '"'; c++) {
		if (*c == '\0' || *c == '$' || *c == '`')
			return false;
		// Before any other character the backslash stays: "a\$b" gives a$b, but "a\b" keeps all
		// three characters.
		if (*c == '\\' && c[1] != '\0' && strchr("$`\"\\\n", c[1]) != nullptr) {
			if (c[1] == '\n')
				return false;
			c++;
		}
		word->push_back(*c);
	}
	*cursor = c + 1;
	return true;
}
