/*
 * Copies strerror's text at once, since a later call may overwrite its buffer.
 */
#include "app/system/systemerror.h"

#include <cstring>

std::string SystemErrorText(int Code) { return std::strerror(Code); }
