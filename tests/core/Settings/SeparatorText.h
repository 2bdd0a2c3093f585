#pragma once
// Expected texts are written with '.'; under ',' the separator is swapped.
#include <string>

inline std::string Sep(std::string text, char separator)
{
    for (char& c : text)
        if (c == '.') c = separator;
    return text;
}
