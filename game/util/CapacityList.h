#pragma once
// A list with a fixed capacity: when an Add or Insert makes it longer than its capacity, the
// element at position 0 is removed, once. So a full list that receives one more element loses its
// oldest, and an insertion at position 0 into a full list removes the inserted element again.
// Setting the inner list replaces it whole, without applying the capacity.
//
// Positions out of range are errors (std::out_of_range), never undefined behaviour.

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

template <class T>
class CapacityList {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    explicit CapacityList(int size) : size(size) {
        if (size < 0) throw std::invalid_argument("CapacityList: capacity " + std::to_string(size) + " is negative");
    }

    typename std::vector<T>::reference operator[](int index) { return list.at(Checked(index)); }
    typename std::vector<T>::const_reference operator[](int index) const { return list.at(Checked(index)); }

    std::vector<T>& List() { return list; }
    const std::vector<T>& List() const { return list; }
    void SetList(std::vector<T> items) { list = std::move(items); }

    int Count() const { return static_cast<int>(list.size()); }
    int Capacity() const { return size; }
    bool IsReadOnly() const { return false; }

    void Add(T item) {
        list.push_back(std::move(item));
        ApplyCapacity();
    }

    void Insert(int index, T item) {
        if (index < 0 || index > Count())
            throw std::out_of_range("CapacityList: insert position " + std::to_string(index) + " outside 0.." +
                                    std::to_string(Count()));
        list.insert(list.begin() + index, std::move(item));
        ApplyCapacity();
    }

    void Clear() { list.clear(); }

    // The first element for which the predicate holds, or T's default value.
    template <class Predicate>
    T Find(Predicate&& predicate) const {
        auto it = std::find_if(list.begin(), list.end(), std::forward<Predicate>(predicate));
        return it == list.end() ? T{} : *it;
    }

    bool Contains(const T& item) const { return std::find(list.begin(), list.end(), item) != list.end(); }

    // The position of the first equal element, or -1.
    int IndexOf(const T& item) const {
        auto it = std::find(list.begin(), list.end(), item);
        return it == list.end() ? -1 : static_cast<int>(it - list.begin());
    }

    // Removes the first equal element; true when one was removed.
    bool Remove(const T& item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return false;
        list.erase(it);
        return true;
    }

    void RemoveAt(int index) { list.erase(list.begin() + Checked(index)); }

    // Copies the elements in order into `array` from `arrayIndex` on; they must fit.
    void CopyTo(std::span<T> array, int arrayIndex) const {
        if (arrayIndex < 0 || static_cast<std::size_t>(arrayIndex) > array.size() ||
            array.size() - static_cast<std::size_t>(arrayIndex) < list.size())
            throw std::out_of_range("CapacityList: " + std::to_string(list.size()) + " elements do not fit from " +
                                    std::to_string(arrayIndex) + " into " + std::to_string(array.size()));
        std::copy(list.begin(), list.end(), array.begin() + arrayIndex);
    }

    iterator begin() { return list.begin(); }
    iterator end() { return list.end(); }
    const_iterator begin() const { return list.begin(); }
    const_iterator end() const { return list.end(); }

    // The oldest and the newest element, or T's default value when empty.
    T First() const { return list.empty() ? T{} : list.front(); }
    T Last() const { return list.empty() ? T{} : list.back(); }

private:
    std::size_t Checked(int index) const {
        if (index < 0 || index >= Count())
            throw std::out_of_range("CapacityList: position " + std::to_string(index) + " outside 0.." +
                                    std::to_string(Count() - 1));
        return static_cast<std::size_t>(index);
    }

    void ApplyCapacity() {
        if (Count() > size) list.erase(list.begin());
    }

    int size;
    std::vector<T> list;
};
