#pragma once

#include <cstdint>
#include <span>

// The listed companies and the indices of the simulated Warsaw market.
namespace market {

enum class Sector : std::uint8_t {
    None,
    Banks,
    RawMaterials,
    Construction,
    InformationTechnology,
    Media,
    Fuels,
    Food,
    Telecommunication,
    Developers,
    Chemicals,
    Energy,
};

// Memberships of a company.
namespace member {
inline constexpr std::uint32_t Wig20 = 1u << 0;
inline constexpr std::uint32_t Mwig40 = 1u << 1;
inline constexpr std::uint32_t Swig80 = 1u << 2;
inline constexpr std::uint32_t Wig30 = 1u << 3;
inline constexpr std::uint32_t Respect = 1u << 4;
inline constexpr std::uint32_t NewConnect = 1u << 5; // alternative market, not in WIG
inline constexpr std::uint32_t Ukraine = 1u << 6;    // Ukrainian business (WIG-Ukrain)
inline constexpr std::uint32_t Foreign = 1u << 7;    // not in WIG-Poland
} // namespace member

struct CompanyInfo {
    const char* name;   // as the exchange publishes it (may hold blanks)
    const char* ticker; // short name
    std::uint32_t members;
    Sector sector;
    double price;  // typical price in zł around the middle of 2025
    double capMln; // market capitalisation in millions of zł (index weight, liquidity)
};

struct IndexInfo {
    const char* name; // the server's short name
    double level;     // value around the middle of 2025
    bool (*contains)(const CompanyInfo&);
};

std::span<const CompanyInfo> CompanyTable();
std::span<const IndexInfo> IndexTable();

// Company lists of the "version=7&index=n" requests (n = 0, 1, 2, 3, 13, 22, 23, 50).
bool IsCompanyList(int number);
bool InCompanyList(const CompanyInfo& company, int number);

inline constexpr int AllCompaniesList = 13;

} // namespace market
