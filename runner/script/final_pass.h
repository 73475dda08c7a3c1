#pragma once
// The last phase: marks local variables, fixes constant targets, folds constant
// sub-expressions and chooses how the executor reaches each variable.
#include "runner/script/parser.h"

#include <memory>

class CCode;

bool finish(CCode& code, std::unique_ptr<RToken>& root);
