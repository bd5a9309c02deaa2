/*
 * Maps each VivraPreset case to its name and its colour list. Eighteen cases read a shared table
 * of 0–255 RGB rows indexed by the case value. vivra alone has a separate name constant and a
 * six-entry float array, and name() chooses between the two sources, so lookup by name, raw values
 * and hashing all agree. colors() turns a row into platform colours at full alpha, except for
 * appleIntelligence, whose alpha is redrawn for every colour on every call.
 */
#include "Glowmesh/VivraPreset.h"

#include <platform/Random.h>

#include <array>
#include <cctype>

namespace {

struct Rgb255 {
    int r, g, b;
};

struct Row {
    std::string_view name;
    std::vector<Rgb255> colors;
};

// Indexed by Case. The vivra row is kept apart: it is given on the 0..1 scale in single precision.
const std::array<Row, 18>& table()
{
    // Row order must match the Case enum because name() and colors() index this array by the
    // case's integer value; vivra is case 18, one past the last row, and both functions check for
    // it before indexing.
    static const std::array<Row, 18> kRows{{
        {"sunrise", {{186, 143, 181}, {231, 157, 175}, {248, 181, 169}, {254, 227, 169}}},
        {"sunset", {{233, 129, 28}, {244, 172, 86}, {169, 31, 43}, {208, 63, 29}}},
        {"love", {{254, 116, 97}, {243, 8, 32}, {250, 193, 208}, {193, 123, 126}}},
        {"ocean", {{224, 244, 233}, {128, 193, 184}, {14, 179, 171}, {3, 144, 150}}},
        {"barbie", {{254, 143, 229}, {255, 126, 179}, {254, 144, 195}, {230, 96, 160}}},
        {"starry", {{244, 245, 168}, {108, 137, 198}, {44, 59, 108}, {22, 30, 45}}},
        {"jelly", {{54, 151, 174}, {19, 49, 75}, {178, 133, 193}, {237, 210, 233}}},
        {"lavandula", {{164, 149, 211}, {190, 138, 198}, {67, 15, 129}, {168, 144, 181}}},
        {"watermelon", {{203, 18, 25}, {255, 103, 112}, {233, 167, 80}, {162, 183, 4}}},
        {"dandelion", {{227, 213, 186}, {240, 242, 230}, {181, 230, 220}, {104, 154, 141}}},
        {"lemon", {{233, 227, 140}, {207, 217, 187}, {212, 231, 238}, {127, 186, 216}}},
        {"spring", {{254, 109, 170}, {254, 169, 199}, {252, 250, 246}, {99, 147, 164}}},
        {"summer", {{65, 71, 42}, {232, 222, 106}, {105, 129, 70}, {79, 100, 52}}},
        {"autumn", {{251, 176, 57}, {239, 122, 51}, {231, 82, 44}, {189, 60, 43}}},
        {"winter", {{190, 212, 240}, {129, 152, 205}, {196, 181, 215}, {243, 243, 243}}},
        {"neon", {{22, 4, 74}, {240, 54, 248}, {79, 216, 248}, {74, 0, 217}}},
        {"aurora", {{0, 209, 172}, {0, 150, 150}, {4, 76, 112}, {23, 38, 69}}},
        {"appleIntelligence",
         {{239, 176, 76}, {233, 128, 86}, {234, 75, 107}, {230, 97, 165},
          {223, 138, 233}, {192, 160, 245}, {100, 181, 245}, {126, 201, 238}}},
    }};
    return kRows;
}

constexpr std::string_view kVivraName = "vivra";

struct RgbFloat {
    float r, g, b;
};

constexpr std::array<RgbFloat, 6> kVivraColors{{
    {0.9586863f, 0.6601258f, 0.8447988f},
    {0.87145334f, 0.7231669f, 0.93420887f},
    {0.74587613f, 0.7851136f, 0.9899476f},
    {0.43981132f, 0.8953481f, 0.97966164f},
    {0.34845528f, 0.9336578f, 0.90583396f},
    {0.5567937f, 0.9780794f, 0.68935084f},
}};

std::string_view name(VivraPreset::Case c)
{
    // Testing for vivra first keeps the index within the table's 18 rows.
    return c == VivraPreset::vivra ? kVivraName : table()[static_cast<std::size_t>(c)].name;
}

} // namespace

std::optional<VivraPreset> VivraPreset::fromRawValue(std::string_view raw)
{
    // Linear search over the 19 cases; because all names differ, at most one of them can match.
    for (const VivraPreset& preset : allCases()) {
        if (name(preset.m_case) == raw)
            return preset;
    }
    return std::nullopt;
}

const std::vector<VivraPreset>& VivraPreset::allCases()
{
    // Built on the first call and reused afterwards; the loop covers every case only while sunrise
    // stays the first enumerator and vivra the last.
    static const std::vector<VivraPreset> kAll = [] {
        std::vector<VivraPreset> all;
        for (int c = sunrise; c <= vivra; ++c)
            all.emplace_back(static_cast<Case>(c));
        return all;
    }();
    return kAll;
}

std::string VivraPreset::rawValue() const
{
    return std::string(name(m_case));
}

std::string VivraPreset::hint() const
{
    if (m_case == appleIntelligence)
        return "AI";
    // Capitalised form: the first letter of each word upper-cased, the rest lower-cased.
    std::string text = rawValue();
    bool wordStart = true;
    // No name contains a space, so only the first character is upper-cased and the rest
    // lower-cased ("watermelon" becomes "Watermelon"); the one camel-case name, appleIntelligence,
    // has already returned above.
    for (char& ch : text) {
        // The unsigned char cast keeps isspace, toupper and tolower within the range of values
        // they accept.
        const auto u = static_cast<unsigned char>(ch);
        if (std::isspace(u)) {
            wordStart = true;
            continue;
        }
        ch = static_cast<char>(wordStart ? std::toupper(u) : std::tolower(u));
        wordStart = false;
    }
    return text;
}

std::vector<platform::PlatformColor> VivraPreset::colors() const
{
    std::vector<platform::PlatformColor> list;
    // vivra's float components are widened to double, and its alpha is fixed at 0.5.
    if (m_case == vivra) {
        list.reserve(kVivraColors.size());
        for (const RgbFloat& c : kVivraColors)
            list.push_back({double(c.r), double(c.g), double(c.b), 0.5});
        return list;
    }

    const Row& row = table()[static_cast<std::size_t>(m_case)];
    list.reserve(row.colors.size());
    for (const Rgb255& c : row.colors) {
        // For example, (254, 116, 97) becomes about (0.996, 0.455, 0.380) at alpha 1.
        platform::PlatformColor color = make(c.r, c.g, c.b, 255);
        // This overrides make's alpha of 1.0, so two reads of this preset return different lists.
        if (m_case == appleIntelligence)
            color.alpha = platform::RandomSource::uniformReal(0.75, 1.0);
        list.push_back(color);
    }
    return list;
}

std::size_t std::hash<VivraPreset>::operator()(const VivraPreset& preset) const noexcept
{
    // Hashes the name rather than the enum value; names and cases map one to one, so the hash
    // agrees with operator==.
    return std::hash<std::string_view>{}(name(preset.value()));
}
