#pragma once
// The cache's lists are public vectors: screens read them and may change them directly (a
// recruited hero is pushed onto heroList, a known hero replaced in its place). A ListShadow
// keeps, beside one such list, what makes its lookups and ordered inserts cheap: the records'
// addresses as last seen, one ordering key per record, computed when the record comes in, and
// the positions of the records by id. It checks the list against what it last saw before each
// use and rebuilds itself when the list was changed behind its back: the list stays the truth.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

template <typename T>
class ListShadow {
public:
    using Ptr = std::shared_ptr<T>;
    using List = std::vector<Ptr>;
    using IdOf = int (*)(const T&);
    using KeyOf = std::function<long long(const T&)>;

    // key empty: a list kept in arrival order. Otherwise the list is kept in descending key: a
    // record goes before the first record of a smaller key, so equal keys keep arrival order.
    explicit ListShadow(IdOf id, KeyOf key = nullptr) : id_(id), key_(std::move(key)) {}

    // The first record with that id, or nullptr.
    Ptr find(const List& list, int id) const {
        size_t pos = firstPos(list, id);
        return pos == npos ? nullptr : list[pos];
    }

    // Position of the first record with that id, or npos.
    size_t firstPos(const List& list, int id) const {
        if (!quickMatch(list) || !indexed_) rebuildIndex(list);
        size_t pos = lookup(id);
        // A hit stands only when every record before it is the one last seen there: a record
        // replaced in place by one of an id that also stands later must be found first.
        if (pos != npos && pos < list.size() && list[pos] && id_(*list[pos]) == id && sameBefore(list, pos)) return pos;
        // A record was replaced in place by one of another id: the old id points at it, or the
        // new id is not in the index yet. A miss checks every record against what it last saw.
        if (pos == npos && sameRecords(list)) return npos;
        resync(list);
        rebuildIndex(list);
        return lookup(id);
    }

    // Inserts one record at its place in the key order (arrival order: at the end).
    void insert(List& list, Ptr rec) {
        if (!rec) return;
        fullSync(list);
        size_t pos = list.size();
        long long k = 0;
        if (key_) {
            k = key_(*rec);
            pos = placeOf(k);
        }
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(pos), rec);
        seen_.insert(seen_.begin() + static_cast<std::ptrdiff_t>(pos), rec.get());
        if (key_) keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(pos), k);
        data_ = list.data();
        if (indexed_) {
            for (auto& e : byId_)
                if (e.second >= pos) ++e.second;
            std::pair<int, size_t> entry{id_(*rec), pos};
            byId_.insert(std::lower_bound(byId_.begin(), byId_.end(), entry), entry);
        }
    }

    // Inserts records in their order of arrival, with the result of inserting them one by one.
    void insertAll(List& list, std::vector<Ptr> recs) {
        recs.erase(std::remove(recs.begin(), recs.end(), nullptr), recs.end());
        if (recs.empty()) return;
        fullSync(list);
        if (!key_) {
            if (list.empty()) {
                // A whole list arriving: its vector becomes the list.
                list.swap(recs);
                seen_.clear();
                seen_.reserve(list.size());
                for (const auto& r : list) seen_.push_back(r.get());
            } else {
                for (auto& r : recs) {
                    seen_.push_back(r.get());
                    list.push_back(std::move(r));
                }
            }
        } else if (!sorted_) {
            // A list put out of order from outside: the one-by-one rule on the keys as they are.
            for (auto& r : recs) {
                long long k = key_(*r);
                insertKeyed(list, std::move(r), k);
            }
        } else {
            // The new records by descending key, equal keys in arrival order.
            std::vector<long long> newKeys;
            newKeys.reserve(recs.size());
            for (const auto& r : recs) newKeys.push_back(key_(*r));
            const std::vector<size_t> order = descendingOrder(newKeys);
            const size_t held = list.size();
            if (held == 0) {
                list.reserve(order.size());
                keys_.clear();
                keys_.reserve(order.size());
                for (size_t n : order) {
                    keys_.push_back(newKeys[n]);
                    list.push_back(std::move(recs[n]));
                }
            } else {
                // Merge: on equal keys the records already held come first, then the new ones in order.
                List merged;
                std::vector<long long> keys;
                merged.reserve(held + order.size());
                keys.reserve(merged.capacity());
                size_t i = 0, j = 0;
                while (i < held || j < order.size()) {
                    if (j == order.size() || (i < held && keys_[i] >= newKeys[order[j]])) {
                        keys.push_back(keys_[i]);
                        merged.push_back(std::move(list[i++]));
                    } else {
                        keys.push_back(newKeys[order[j]]);
                        merged.push_back(std::move(recs[order[j++]]));
                    }
                }
                list.swap(merged);
                keys_.swap(keys);
            }
            seen_.clear();
            seen_.reserve(list.size());
            for (const auto& r : list) seen_.push_back(r.get());
        }
        data_ = list.data();
        indexed_ = false;
    }

    // Removes the record at pos and hands it back.
    Ptr eraseAt(List& list, size_t pos) {
        if (pos >= list.size()) return nullptr;
        fullSync(list);
        Ptr rec = std::move(list[pos]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(pos));
        seen_.erase(seen_.begin() + static_cast<std::ptrdiff_t>(pos));
        if (key_) keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(pos));
        data_ = list.data();
        if (indexed_) {
            auto gone = std::find_if(byId_.begin(), byId_.end(), [&](const auto& e) { return e.second == pos; });
            if (gone != byId_.end()) byId_.erase(gone);
            for (auto& e : byId_)
                if (e.second > pos) --e.second;
        }
        return rec;
    }

    // Removes the first record with that id and hands it back (nullptr when none).
    Ptr eraseFirst(List& list, int id) {
        size_t pos = firstPos(list, id);
        return pos == npos ? nullptr : eraseAt(list, pos);
    }

    // Empties the list.
    void clear(List& list) {
        list.clear();
        seen_.clear();
        keys_.clear();
        byId_.clear();
        sorted_ = true;
        indexed_ = true;
        data_ = list.data();
    }

    static constexpr size_t npos = static_cast<size_t>(-1);

private:
    // The positions of keys by descending key, equal keys in their order. A whole list has many
    // records and few distinct keys: a stable radix sort on the distance from the largest key
    // takes one pass over the records per 11 bits of the keys' spread instead of a comparison
    // sort's log n, whose comparisons of random keys mispredict.
    static std::vector<size_t> descendingOrder(const std::vector<long long>& keys) {
        const size_t n = keys.size();
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i) order[i] = i;
        if (n < 64) {
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] > keys[b]; });
            return order;
        }
        const auto [lo, hi] = std::minmax_element(keys.begin(), keys.end());
        const auto top = static_cast<unsigned long long>(*hi);
        const unsigned long long spread = top - static_cast<unsigned long long>(*lo);
        constexpr int kBits = 11;
        constexpr size_t kBuckets = size_t{1} << kBits;
        std::vector<size_t> other(n);
        std::vector<size_t> count(kBuckets + 1);
        for (int shift = 0; shift == 0 || (shift < 64 && (spread >> shift) != 0); shift += kBits) {
            auto digit = [&](size_t i) {
                return static_cast<size_t>(((top - static_cast<unsigned long long>(keys[i])) >> shift) & (kBuckets - 1));
            };
            std::fill(count.begin(), count.end(), 0);
            for (size_t i : order) ++count[digit(i) + 1];
            for (size_t b = 1; b <= kBuckets; ++b) count[b] += count[b - 1];
            for (size_t i : order) other[count[digit(i)]++] = i;
            order.swap(other);
        }
        return order;
    }

    // Same length, storage and ends as last seen: enough for a lookup, whose hit is checked.
    bool quickMatch(const List& list) const {
        if (list.size() != seen_.size() || list.data() != data_) return false;
        return list.empty() || (list.front().get() == seen_.front() && list.back().get() == seen_.back());
    }

    bool sameRecords(const List& list) const { return quickMatch(list) && sameBefore(list, list.size()); }

    // The first pos records are those last seen there (the list at least as long as what was seen).
    bool sameBefore(const List& list, size_t pos) const {
        for (size_t i = 0; i < pos; ++i)
            if (list[i].get() != seen_[i]) return false;
        return true;
    }

    // Every record where it was last seen: needed before the keys are trusted for an insert.
    void fullSync(const List& list) const {
        if (!sameRecords(list)) resync(list);
    }

    void resync(const List& list) const {
        seen_.clear();
        keys_.clear();
        for (const auto& r : list) {
            seen_.push_back(r.get());
            if (key_) keys_.push_back(r ? key_(*r) : std::numeric_limits<long long>::min());
        }
        sorted_ = std::is_sorted(keys_.begin(), keys_.end(), std::greater<long long>());
        data_ = list.data();
        indexed_ = false;
    }

    void rebuildIndex(const List& list) const {
        if (!quickMatch(list)) resync(list);
        byId_.clear();
        byId_.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]) byId_.emplace_back(id_(*list[i]), i);
        std::sort(byId_.begin(), byId_.end());
        indexed_ = true;
    }

    size_t lookup(int id) const {
        auto it = std::lower_bound(byId_.begin(), byId_.end(), std::pair<int, size_t>{id, 0});
        return it != byId_.end() && it->first == id ? it->second : npos;
    }

    // Before the first record of a smaller key, or at the end.
    size_t placeOf(long long k) const {
        if (sorted_)
            return static_cast<size_t>(
                std::partition_point(keys_.begin(), keys_.end(), [&](long long x) { return x >= k; }) - keys_.begin());
        return static_cast<size_t>(std::find_if(keys_.begin(), keys_.end(), [&](long long x) { return x < k; }) -
                                   keys_.begin());
    }

    void insertKeyed(List& list, Ptr rec, long long k) {
        size_t pos = placeOf(k);
        seen_.insert(seen_.begin() + static_cast<std::ptrdiff_t>(pos), rec.get());
        keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(pos), k);
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(pos), std::move(rec));
    }

    IdOf id_;
    KeyOf key_;
    mutable std::vector<const T*> seen_;
    mutable std::vector<long long> keys_;
    mutable std::vector<std::pair<int, size_t>> byId_;  // (id, position), sorted: the first of an id leads
    mutable const Ptr* data_ = nullptr;
    mutable bool sorted_ = true;
    mutable bool indexed_ = true;
};
