// Groups, captures, matches and match collections of regular expressions, and
// their members by name.
#include "interop/value_types/regex.hpp"

#include "interop/member_access.hpp"

namespace zelkar::regex {

// Holds the results of a search and steps from one match to the next. A match stores one index and
// length pair per group and builds Group objects from them on request; NextMatch hands the shared
// input, its reversed copy and the bounds back to Regex::Run. MatchCollection repeats that step on
// first read until a failed match ends the chain, then serves the stored list. At load time the
// members are also registered by name, so that hosts can reach them. A group's capture list has
// one element when the group took part and is empty otherwise.
std::vector<std::shared_ptr<Capture>> Group::Captures() const {
    std::vector<std::shared_ptr<Capture>> list;
    if (success_) list.push_back(std::make_shared<Capture>(input_, index_, length_));
    return list;
}

// The first pair must be there, since it supplies the match's own range; at(0) throws on an empty
// list. The base class is built before spans is moved into its member, so reading the pair first
// is in order.
Match::Match(std::shared_ptr<const Regex> regex, std::shared_ptr<const std::u16string> input,
             std::shared_ptr<const std::u16string> reversed, SearchBounds bounds,
             std::vector<std::pair<int32_t, int32_t>> spans)
    : Group(input, spans.at(0).first, spans.at(0).second, true, u"0"),
      regex_(std::move(regex)),
      reversed_(std::move(reversed)),
      bounds_(bounds),
      spans_(std::move(spans)) {}

Match::Match(std::shared_ptr<const Regex> regex, std::shared_ptr<const std::u16string> input,
             std::shared_ptr<const std::u16string> reversed, SearchBounds bounds)
    : Group(input, 0, 0, false, u"0"), regex_(std::move(regex)), reversed_(std::move(reversed)), bounds_(bounds) {
    // Each group gets index -1, so a failed match still lists all its groups, each unsuccessful.
    // The member regex_ is read because the parameter has already been moved from.
    spans_.assign(regex_->Groups().groupNumbers.size(), {-1, 0});
}

std::vector<std::shared_ptr<Group>> Match::Groups() const {
    std::vector<std::shared_ptr<Group>> groups;
    const auto& names = regex_->Groups().groupNames;
    for (size_t k = 0; k < spans_.size(); ++k) {
        // Index -1 marks a group that took no part. It is turned into index 0 and length 0, so
        // that reading its value gives empty text instead of a substring from a negative position.
        const bool ok = spans_[k].first >= 0;
        groups.push_back(std::make_shared<Group>(input_, ok ? spans_[k].first : 0, ok ? spans_[k].second : 0, ok,
                                                 names[k]));
    }
    return groups;
}

std::shared_ptr<Group> Match::GroupByNumber(int32_t number) const {
    // Group numbers can have gaps, so a number is first mapped to its position: with groups 0, 1
    // and 5, number 5 is found at position 2.
    const int32_t k = regex_->GroupIndexOfNumber(number);
    const auto& names = regex_->Groups().groupNames;
    // An unknown number is no error: the caller gets an unsuccessful group without a name.
    if (k < 0) return std::make_shared<Group>(input_, 0, 0, false, u"");
    const auto& span = spans_[static_cast<size_t>(k)];
    const bool ok = span.first >= 0;
    return std::make_shared<Group>(input_, ok ? span.first : 0, ok ? span.second : 0, ok, names[static_cast<size_t>(k)]);
}

std::shared_ptr<Group> Match::GroupByName(const std::u16string& name) const {
    return GroupByNumber(regex_->GroupNumberFromName(name));
}

std::shared_ptr<Match> Match::NextMatch() const {
    // Stepping on from a failed match gives another failed match, so a caller's loop never
    // restarts the search.
    if (!Success()) return std::make_shared<Match>(regex_, input_, reversed_, bounds_);
    // Left to right, the search goes on behind this match; right to left, it goes on at its left
    // edge. A match at index 3 with length 2 continues at 5 or at 3.
    const int32_t start = regex_->RightToLeft() ? index_ : index_ + length_;
    // An empty match ends where it began, so without the extra step the same match would be found
    // again without end.
    return regex_->Run(input_, reversed_, bounds_, start, length_ == 0);
}

std::u16string Match::Result(const std::u16string& replacement) const {
    if (!Success()) throw NotSupportedException("Result cannot be called on a failed Match.");
    return ExpandReplacement(replacement, *this);
}

// ---- Collections -----------------------------------------------------------

void MatchCollection::Fill() const {
    // The lock is held during the whole search, so a second reader waits for the result instead of
    // searching too.
    std::lock_guard lock(mutex_);
    if (filled_) return;
    const int32_t length = static_cast<int32_t>(input_->size());
    // Matches are gathered in a local list. If a search throws, for instance on a timeout, filled_
    // stays false and the next read starts over.
    std::vector<std::shared_ptr<Match>> found;
    // The reversed input is made once here and then passed on from match to match by NextMatch.
    auto m = regex_->Run(input_, regex_->ReversedOf(*input_), {0, length, false}, start_, false);
    while (m->Success()) {
        found.push_back(m);
        m = m->NextMatch();
    }
    matches_ = std::move(found);
    filled_ = true;
}

int32_t MatchCollection::Count() const {
    Fill();
    // Once Fill has returned, the list does not change again, so it is read without the lock.
    return static_cast<int32_t>(matches_.size());
}

std::shared_ptr<Match> MatchCollection::Item(int32_t index) const {
    Fill();
    if (index < 0 || static_cast<size_t>(index) >= matches_.size())
        ThrowArgumentOutOfRange("i", "Index was out of range. Must be non-negative and less than the size of the collection.");
    return matches_[static_cast<size_t>(index)];
}

std::vector<std::shared_ptr<Match>> MatchCollection::Matches() const {
    Fill();
    // The caller gets a copy of the list, but the matches in it are shared.
    return matches_;
}

}  // namespace zelkar::regex

// ---- Members by name ------------------------------------------------------------
// Hosts read matches, groups, captures and collections through the
// member-access exports.

namespace zelkar::regex {

namespace {

using interop::MemberInfo;
using interop::MemberKind;
using interop::MemberValue;

// A null pointer becomes Absent, so hosts see a missing value rather than an empty object.
MemberValue ObjectValue(std::shared_ptr<Object> object) {
    return object ? MemberValue(std::move(object)) : MemberValue(interop::Absent{});
}

// The flag exists for its initializer, which runs the registration once when the program's static
// objects are set up.
const bool kMembersRegistered = [] {
    auto& registry = interop::MemberRegistry::Instance();
    registry.Add(typeid(Capture), nullptr,
                 {interop::Method<Capture>(u"ToString", MemberKind::Text, {},
                                           [](Capture& c, const std::vector<MemberValue>&) -> MemberValue {
                                               return c.ToString();
                                           }),
                  interop::Property<Capture>(u"Index", MemberKind::Int32,
                                             [](Capture& c) -> MemberValue { return c.Index(); }),
                  interop::Property<Capture>(u"Length", MemberKind::Int32,
                                             [](Capture& c) -> MemberValue { return c.Length(); }),
                  interop::Property<Capture>(u"Value", MemberKind::Text,
                                             [](Capture& c) -> MemberValue { return c.Value(); })});
    // The second argument names the parent type, forming the chain Match, Group, Capture that
    // mirrors the class hierarchy.
    registry.Add(typeid(Group), &typeid(Capture),
                 {interop::Property<Group>(u"Success", MemberKind::Bool,
                                           [](Group& g) -> MemberValue { return g.Success(); }),
                  interop::Property<Group>(u"Name", MemberKind::Text,
                                           [](Group& g) -> MemberValue { return g.Name(); })});
    registry.Add(
        typeid(Match), &typeid(Group),
        {interop::Method<Match>(u"NextMatch", MemberKind::Object, {},
                                [](Match& m, const std::vector<MemberValue>&) { return ObjectValue(m.NextMatch()); }),
         interop::Method<Match>(u"Result", MemberKind::Text, {MemberKind::Text},
                                [](Match& m, const std::vector<MemberValue>& a) -> MemberValue {
                                    return m.Result(std::get<std::u16string>(a[0]));
                                }),
         interop::Method<Match>(u"Group", MemberKind::Object, {MemberKind::Int32},
                                [](Match& m, const std::vector<MemberValue>& a) {
                                    // Two members are called Group; their declared parameter kind,
                                    // number or text, tells them apart. The std::get type must
                                    // agree with that kind.
                                    return ObjectValue(m.GroupByNumber(std::get<int32_t>(a[0])));
                                }),
         interop::Method<Match>(u"Group", MemberKind::Object, {MemberKind::Text},
                                [](Match& m, const std::vector<MemberValue>& a) {
                                    return ObjectValue(m.GroupByName(std::get<std::u16string>(a[0])));
                                }),
         interop::Property<Match>(u"GroupCount", MemberKind::Int32, [](Match& m) -> MemberValue {
             // Group 0 and groups that took no part are counted too: (a)(b)? gives 3 even when b
             // is absent.
             return static_cast<int32_t>(m.Groups().size());
         })});
    registry.Add(typeid(MatchCollection), nullptr,
                 {interop::Method<MatchCollection>(u"Item", MemberKind::Object, {MemberKind::Int32},
                                                   [](MatchCollection& c, const std::vector<MemberValue>& a) {
                                                       return ObjectValue(c.Item(std::get<int32_t>(a[0])));
                                                   }),
                  interop::Property<MatchCollection>(u"Count", MemberKind::Int32,
                                                     [](MatchCollection& c) -> MemberValue { return c.Count(); })});
    return true;
}();

}  // namespace

}  // namespace zelkar::regex
