// An environment variable set, or removed, for a scope and put back as it
// was when the scope ends, however the test leaves it.
//
// Threading: the environment is the process's; change it only while no
// other thread of the test reads it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class ScopedVariable {
public:
	// A null `value` removes the variable.
	ScopedVariable(const char* name, const char* value)
		:
		fName(name)
	{
		if (const char* old = getenv(name))
			fOld = old;
		_Set(value);
	}

	~ScopedVariable() { _Set(fOld ? fOld->c_str() : nullptr); }

	ScopedVariable(const ScopedVariable&) = delete;
	ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
	void _Set(const char* value)
	{
		if (value != nullptr)
			setenv(fName.c_str(), value, 1);
		else
			unsetenv(fName.c_str());
	}

	std::string fName;
	std::optional<std::string> fOld;
};
