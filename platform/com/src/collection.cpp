/*
 * An ordered list of Variants with optional text keys, served to automation clients. The
 * lower-case methods do the work, and the capitalised interface methods unwrap by-reference
 * arguments and forward to them. Members are addressed by a 1-based position or by a key that
 * matches without regard to ASCII case. Failures are reported through report_error with
 * "Collection" as the source. Enumeration runs over a copy of the members, so the collection may
 * change while a client walks it.
 */
#include "com/collection.h"

#include <algorithm>
#include <utility>

#include "com/errorinfo.h"

namespace com {

namespace {

constexpr std::string_view kSource = "Collection";

// Only A to Z are folded, so bytes outside ASCII must match exactly.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_key(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

template <class T>
Result<T> fail(HRESULT hr, std::string description) {
  return Result<T>::fail(report_error(hr, std::move(description), std::string(kSource)));
}

// A snapshot of the members taken when the enumeration starts, so that changing the
// collection while walking it neither skips nor repeats a member.
class Enumerator : public Object<IEnumVARIANT> {
 public:
  explicit Enumerator(std::vector<Variant> items, std::size_t next = 0) : items_(std::move(items)), next_(next) {}

  // Copies at most count members from the snapshot; fetched may be null. S_FALSE tells the caller
  // that the snapshot ran out before count members were copied.
  HRESULT Next(std::uint32_t count, Variant* items, std::uint32_t* fetched) override {
    if (!items && count > 0) return E_POINTER;
    std::uint32_t n = 0;
    for (; n < count && next_ < items_.size(); ++n) items[n] = items_[next_++];
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  // With 5 members and next_ at 3, Skip(4) finds 2 left, moves next_ to 5 and returns S_FALSE; the
  // position never passes the end.
  HRESULT Skip(std::uint32_t count) override {
    std::size_t left = items_.size() - next_;
    next_ += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    next_ = 0;
    return S_OK;
  }
  // The clone copies the snapshot and the current position, so the two enumerators then advance
  // independently.
  HRESULT Clone(IEnumVARIANT** copy) override {
    if (!copy) return E_POINTER;
    *copy = make<Enumerator>(items_, next_).detach();
    return S_OK;
  }

 private:
  std::vector<Variant> items_;
  std::size_t next_;
};

}  // namespace

// Keys are unique regardless of case: adding "Ab" after "aB" fails and leaves the collection
// unchanged. Unkeyed members are never checked.
HRESULT Collection::add(Variant item, std::optional<std::string> key) {
  if (key && key_index(*key))
    return report_error(E_INVALIDARG, "This key is already associated with an element of this collection",
                        std::string(kSource));
  items_.push_back(Member{std::move(item), std::move(key)});
  return S_OK;
}

// The lookup is linear, and it returns the storage index (0-based), not the 1-based position.
std::optional<std::size_t> Collection::key_index(std::string_view key) const {
  auto it = std::find_if(items_.begin(), items_.end(), [&](const Member& m) { return m.key && same_key(*m.key, key); });
  if (it == items_.end()) return std::nullopt;
  return static_cast<std::size_t>(it - items_.begin());
}

Result<std::size_t> Collection::find_key(std::string_view key) const {
  if (auto at = key_index(key)) return *at;
  return fail<std::size_t>(E_INVALIDARG, "Invalid procedure call or argument");
}

// Position 1 is storage index 0; 0, negatives and anything past the count give DISP_E_BADINDEX.
Result<std::size_t> Collection::find_position(std::int32_t position) const {
  if (position < 1 || position > count()) return fail<std::size_t>(DISP_E_BADINDEX, "Subscript out of range");
  return static_cast<std::size_t>(position - 1);
}

// A text index is always taken as a key, even "2". Any other index is converted to a position by
// the automation rules, so 2.0 selects storage index 1. A value that cannot convert keeps the
// conversion's HRESULT.
Result<std::size_t> Collection::find(const Variant& index) const {
  const Variant& v = index.deref();
  if (const auto* key = v.text_if()) return find_key(*key);
  auto position = v.to_i4();
  if (!position) return fail<std::size_t>(position.hr(), "Invalid procedure call or argument");
  return find_position(*position);
}

Result<Variant> Collection::item(std::int32_t position) const {
  auto at = find_position(position);
  if (!at) return Result<Variant>::fail(at.hr());
  return items_[*at].value;
}

Result<Variant> Collection::item(std::string_view key) const {
  auto at = find_key(key);
  if (!at) return Result<Variant>::fail(at.hr());
  return items_[*at].value;
}

Result<Variant> Collection::item(const Variant& index) const {
  auto at = find(index);
  if (!at) return Result<Variant>::fail(at.hr());
  return items_[*at].value;
}

HRESULT Collection::remove(const Variant& index) {
  auto at = find(index);
  if (!at) return at.hr();
  // Erasing moves every later member down one position.
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(*at));
  return S_OK;
}

std::vector<Variant> Collection::items() const {
  std::vector<Variant> all;
  all.reserve(items_.size());
  for (const auto& m : items_) all.push_back(m.value);
  return all;
}

HRESULT Collection::Add(const Variant& item, const Variant& key) {
  const Variant& k = key.deref();
  // A missing or Empty key adds the member without a key. Any other key is converted to text, so
  // the number 5 becomes the key "5", which a later numeric index would treat as a position.
  if (k.is_missing() || k.is_empty()) return add(item.deref());
  auto text = k.to_text();
  if (!text) return report_error(text.hr(), "Invalid procedure call or argument", std::string(kSource));
  return add(item.deref(), std::move(*text));
}

HRESULT Collection::get_Item(const Variant& index, Variant* item) {
  if (!item) return E_POINTER;
  auto found = this->item(index);
  if (!found) return found.hr();
  *item = std::move(*found);
  return S_OK;
}

HRESULT Collection::get_Count(std::int32_t* n) {
  if (!n) return E_POINTER;
  *n = count();
  return S_OK;
}

HRESULT Collection::Remove(const Variant& index) { return remove(index); }

HRESULT Collection::get__NewEnum(Ptr<IUnknown>* enumerator) {
  if (!enumerator) return E_POINTER;
  *enumerator = Ptr<IUnknown>(make<Enumerator>(items()));
  return S_OK;
}

}  // namespace com
