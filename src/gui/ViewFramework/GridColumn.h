#pragma once
// One column of a data grid, as an entry of its presenter's column table:
// the title, what the column shows for one item of the model, and the
// cell's colour for it. The table drives the header and the row fill; a
// column's number is its place in the table, named by the presenter's
// column enum (InTableOrder checks the two agree when the table is built).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// What a column's header carries after its title, in the display's units.
enum class EGridUnit { None, Length, Temperature };

template <class Item, class Options>
struct TGridColumn {
    // The presenter's name for the column: its place in the table.
    int Column;
    const char* Title;
    std::string (*Text)(const Item& item, const Options& options);
    // Null: the cell keeps the grid's colour. Otherwise called with the text
    // just written; no colour clears the cell's.
    std::optional<std::uint32_t> (*Colour)(const Item& item, const Options& options,
                                           const std::string& text) = nullptr;
    EGridUnit Unit = EGridUnit::None;
    // The title written before the unit, where it is not `Title`.
    const char* UnitTitle = nullptr;
};

// True when every entry stands at the place its column names.
template <class Item, class Options, std::size_t N>
constexpr bool InTableOrder(const TGridColumn<Item, Options> (&columns)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (columns[i].Column != static_cast<int>(i)) return false;
    return true;
}
