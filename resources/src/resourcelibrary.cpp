/*
 * Holds the fixed descriptions of the two control libraries: a resource category passed to the
 * localization library's lookup, a help file the default set reports, a string table keyed by id,
 * and the agent form that decides which fields and font changes apply. Each library is a
 * function-local static, built on first use and shared by every agent of that library.
 */
#include "resources/resourcelibrary.h"

#include <algorithm>

namespace resources {

namespace {

// The toolbar control library's strings: the dialogs' captions by the ids in their tags.
constexpr StringResource kToolbarStrings[] = {
    {200, "Ok"},
    {201, "Cancel"},
    {202, "Help"},
    {203, "Get Data"},
    {204, "Close"},
    {300, "Connect To Tessen ZDX"},
    {400, "Get Data - Eye/Mask Mode"},
    {401, "Source:"},
    {402, "Labels:"},
    {403, "Start Cell:"},
    {404, "A1"},
    {405, "Make Simple Excel Graph"},
    {406, "Use Scientific Notation"},
    {407, "Get Repeated Measurements"},
    {408, "Repeated\nMeasurements..."},
    // The schedule summary of a fresh dialog: immediately, one run, one second apart.
    {409, "Start Time:\r\n     Immediately\r\nInterval:\r\n     1 second\r\nNumber of measurements:\r\n     1"},
    {410, "Include Screen Shot"},
    {411, "Get Data - Oscilloscope Mode"},
    {412, "Get Data - TDR/TDT Mode"},
    {500, "About Corvane Tessen ZDX"},
    {501, "Tessen ZDX for Ormelin Series\r\nOscilloscopes"},
    {502, "Supported Models:"},
    {503, "Corvane on the Web"},
    {504, "Tessen on the Web"},
    {505, "Ormelin ZDX on the Web"},
    {506, "Corvane Tessen ZDX, version 1.0"},
    {508, "Component Info"},
    {509, "https://www.corvane.example/"},
    {510, "https://www.tessen.example/"},
    {511, "https://www.tessen.example/ormelin-zdx/"},
    {600, "Repeated Measurements"},
    {700, "Capture/Restore Settings"},
    {800, "Get Screen Image"},
    {801, "Get Screen Image and ..."},
    {802, "Place In Active Sheet"},
    {803, "Save to File"},
};

// The repeated-measurement library's strings: the schedule control's captions and tool
// tips, and its warnings (315 is their title).
constexpr StringResource kRepeatMeasureStrings[] = {
    {300, "Start"},
    {301, "Immediately"},
    {302, "Select to start measurements right away"},
    {303, "At set time"},
    {304, "Select to start measurements at a designated time"},
    {305, "Hours"},
    {306, "Minutes"},
    {307, "Seconds"},
    {308, "Interval:"},
    {309, "Duration:"},
    {310, "Select to enter a length of time in which measurements should be taken"},
    {311, "Or"},
    {312, "Number of measurements:"},
    {313, "Select to enter the number of measurements to take"},
    {314, "Interval hours must be a value between 0 and 23"},
    {315, "Error"},
    {316, "Interval minutes must be a value between 0 and 59"},
    {317, "Interval seconds must be a value between 0 and 59"},
    {318, "The Interval must be a number greater than 0"},
    {319, "The number of measurements must be greater than 0"},
    {320, "The duration must exceed the specified interval"},
    {321, "The specified duration would cause the number of measurements to exceed "},
    {322, "The number of measurements can not exceed "},
    {323, "You can not choose a set time in the past"},
    {324, "Duration hours must be a value between 0 and 23"},
    {325, "Duration minutes must be a value between 0 and 59"},
    {326, "Duration seconds must be a value between 0 and 59"},
    {327, "The Duration must be a number greater than 0"},
};

}  // namespace

// Searches the table linearly and returns the first entry with the id. An id not in the table
// gives nullopt, which the default set turns into its failure text.
std::optional<std::string_view> ResourceLibrary::string(std::int32_t id) const {
  auto it = std::find_if(strings.begin(), strings.end(), [id](const StringResource& s) { return s.id == id; });
  if (it == strings.end()) return std::nullopt;
  // The view points into a constant table, so it stays valid for the program's whole run.
  return it->text;
}

// The toolbar library uses the current agent form, so its controls get font changes, and failures
// are shown as messages.
const ResourceLibrary& toolbar_library() {
  static const ResourceLibrary library{"{EF71070E-4B81-4a69-8CE8-4314AE96328A}", "ZDXOver.hlp", kToolbarStrings,
                                       AgentForm::Current};
  return library;
}

// The repeated-measurement library uses the earlier form: fields only, frames as containers, no
// font changes and no general-failure messages.
const ResourceLibrary& repeat_measure_library() {
  static const ResourceLibrary library{"{A20A0573-8B1A-487e-AC55-EAFA32AE3F9D}", ".\\QorProductName.hlp",
                                       kRepeatMeasureStrings, AgentForm::Earlier};
  return library;
}

}  // namespace resources
