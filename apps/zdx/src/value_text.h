// How zdx shows the values that automation members return: as text lines for a person
// and as JSON for a program.
//
// Text: numbers in their shortest form that reads back to the same double, booleans as
// True and False, texts as they are; a one-dimensional array as its elements separated
// by ", "; a two-dimensional array (a client table, first index the row) as one line per
// row, below its name; a picture as its kind, size and length; any other object as
// "(object)".
// JSON: numbers, booleans, texts and null; arrays as arrays (a table as an array of rows);
// a picture as an object with its kind, width, height and byte count.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "com/variant.h"

namespace zdx {

// A number in its shortest round-trip form ("0.25", "1e-09").
std::string number_text(double value);

// A scalar, or an array on one line.
std::string value_text(const com::Variant& value);

// "Name: value", or "Name:" and one indented line per row of a table.
std::vector<std::string> value_lines(std::string_view name, const com::Variant& value);

nlohmann::ordered_json value_json(const com::Variant& value);

}  // namespace zdx
