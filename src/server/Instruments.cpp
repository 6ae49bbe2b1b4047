/*
 * Holds the fixed tables of listed companies and of indices, with the predicates that decide index
 * and list membership. Each company row carries a bit set of member flags, a sector, a typical
 * price in zł and a capitalisation in millions of zł. Each index row carries a starting level and
 * a pointer to one of the predicates below, which read only those flags and the sector.
 * CompanyTable and IndexTable expose both tables as spans over static storage, so pointers into
 * them stay valid for the whole program. IsCompanyList and InCompanyList map the numbered company
 * lists onto the same flags.
 */
#include "server/Instruments.h"

#include <array>

namespace market {
namespace {
using S = Sector;
// W20 sets the Wig30 flag as well, so every row marked W20 also counts in the WIG30 index and in
// list 23 without a separate mark.
constexpr std::uint32_t W20 = member::Wig20 | member::Wig30;
// Rows marked W30 belong to both Mwig40 and Wig30. Rows marked M40 belong to Mwig40 alone, so they
// fall in mWIG40 and list 1 but not in WIG30.
constexpr std::uint32_t W30 = member::Mwig40 | member::Wig30;
constexpr std::uint32_t M40 = member::Mwig40;
constexpr std::uint32_t S80 = member::Swig80;
constexpr std::uint32_t RES = member::Respect;
constexpr std::uint32_t NC = member::NewConnect;
// UA sets Foreign as well as Ukraine. Those rows therefore land in WIG-Ukrain but drop out of
// WIG-Poland.
constexpr std::uint32_t UA = member::Ukraine | member::Foreign;
// FOR alone keeps a row out of WIG-Poland without putting it in WIG-Ukrain.
constexpr std::uint32_t FOR = member::Foreign;
// Zero sets no flag. A row built from WIG or WIG | UA fails every HasMember test for the size
// indices, but it still passes MainMarket because it lacks NewConnect.
constexpr std::uint32_t WIG = 0; // main market only

// clang-format off
constexpr CompanyInfo Companies[] = {
    // WIG20
    {"ALIOR", "ALR", W20, S::Banks, 95, 12400},
    {"ALLEGRO", "ALE", W20, S::None, 34, 36000},
    {"BUDIMEX", "BDX", W20 | RES, S::Construction, 520, 13300},
    {"CCC", "CCC", W20, S::None, 190, 13000},
    {"CD PROJEKT", "CDR", W20, S::InformationTechnology, 230, 23000},
    {"DINOPL", "DNP", W20, S::Food, 45, 44000},
    {"KETY", "KTY", W20 | RES, S::None, 800, 7800},
    {"KGHM", "KGH", W20 | RES, S::RawMaterials, 130, 26000},
    {"KRUK", "KRU", W20, S::None, 430, 8300},
    {"LPP", "LPP", W20 | RES, S::None, 15500, 28800},
    {"MBANK", "MBK", W20 | RES, S::Banks, 780, 33000},
    {"ORANGE PL", "OPL", W20 | RES, S::Telecommunication, 8.5, 11000},
    {"ORLEN", "PKN", W20 | RES, S::Fuels, 72, 83000},
    {"PEKAO", "PEO", W20 | RES, S::Banks, 175, 46000},
    {"PEPCO", "PCO", W20 | FOR, S::None, 19, 11000},
    {"PGE", "PGE", W20 | RES, S::Energy, 10.5, 23500},
    {"PKOBP", "PKO", W20 | RES, S::Banks, 68, 85000},
    {"PZU", "PZU", W20 | RES, S::None, 58, 50000},
    {"SANPL", "SPL", W20 | RES, S::Banks, 520, 53000},
    {"ZABKA", "ZAB", W20 | FOR, S::None, 22, 22000},
    // mWIG40, the first ten also in WIG30
    {"ASSECO POL", "ACP", W30, S::InformationTechnology, 95, 7900},
    {"BNPPPL", "BNP", W30 | RES, S::Banks, 95, 14000},
    {"CYFRPLSAT", "CPS", W30, S::Media, 14, 9000},
    {"ENEA", "ENA", W30 | RES, S::Energy, 15, 7900},
    {"JSW", "JSW", W30, S::RawMaterials, 25, 2900},
    {"MILLENNIUM", "MIL", W30 | RES, S::Banks, 12, 14500},
    {"TAURON PE", "TPE", W30 | RES, S::Energy, 5.5, 9600},
    {"TEXT", "TXT", W30, S::InformationTechnology, 70, 1800},
    {"XTB", "XTB", W30, S::None, 65, 7600},
    {"HANDLOWY", "BHW", W30 | RES, S::Banks, 100, 13000},
    {"AMREST", "EAT", M40 | FOR, S::None, 20, 4300},
    {"AUTO PARTNER", "APR", M40, S::None, 19, 2500},
    {"BENEFIT", "BFT", M40, S::None, 3300, 9600},
    {"BOGDANKA", "LWB", M40 | RES, S::RawMaterials, 28, 950},
    {"DEVELIA", "DVL", M40, S::Developers, 6.5, 2900},
    {"DIAGNOSTYKA", "DIA", M40, S::None, 150, 5000},
    {"DOM DEV", "DOM", M40 | RES, S::Developers, 180, 4600},
    {"EUROCASH", "EUR", M40, S::Food, 9, 1250},
    {"GPW", "GPW", M40 | RES, S::None, 45, 1900},
    {"GRENEVIA", "GEA", M40, S::None, 2.6, 1500},
    {"GRUPA AZOTY", "ATT", M40 | RES, S::Chemicals, 22, 2200},
    {"GRUPAPRACUJ", "GPP", M40, S::Media, 60, 4100},
    {"ING BSK", "ING", M40 | RES, S::Banks, 270, 35000},
    {"INTERCARS", "CAR", M40, S::None, 560, 7900},
    {"KERNEL", "KER", M40 | UA, S::Food, 16, 4800},
    {"NEUCA", "NEU", M40, S::None, 700, 3100},
    {"NEWAG", "NWG", M40, S::None, 40, 1800},
    {"PKPCARGO", "PKP", M40, S::None, 15, 650},
    {"PLAYWAY", "PLW", M40, S::InformationTechnology, 280, 1800},
    {"WIRTUALNA", "WPL", M40, S::Media, 75, 2200},
    {"11 BIT", "11B", M40, S::InformationTechnology, 200, 480},
    {"ASBIS", "ASB", M40 | FOR, S::InformationTechnology, 22, 1200},
    {"ATAL", "1AT", M40, S::Developers, 55, 2100},
    {"COGNOR", "COG", M40, S::RawMaterials, 8, 1400},
    {"ECHO", "ECH", M40, S::Developers, 4.5, 1850},
    {"HUUUGE", "HUG", M40 | FOR, S::InformationTechnology, 20, 1500},
    {"MIRBUD", "MRB", M40, S::Construction, 11, 1000},
    {"UNIMOT", "UNT", M40, S::Fuels, 120, 980},
    {"ZE PAK", "ZEP", M40, S::Energy, 30, 1500},
    {"SYNEKTIK", "SNT", M40, S::None, 160, 1350},
    // sWIG80
    {"AB", "ABE", S80, S::InformationTechnology, 100, 1600},
    {"AGORA", "AGO", S80, S::Media, 12, 560},
    {"AMICA", "AMC", S80 | RES, S::None, 65, 320},
    {"APATOR", "APT", S80 | RES, S::None, 17, 500},
    {"ARCHICOM", "ARH", S80, S::Developers, 40, 2300},
    {"ARCTIC", "ATC", S80, S::None, 17, 1150},
    {"ASSECO SEE", "ASE", S80, S::InformationTechnology, 55, 2900},
    {"ASTARTA", "AST", S80 | UA, S::Food, 45, 1100},
    {"BIOCELTIX", "BCX", S80, S::None, 90, 450},
    {"BORYSZEW", "BRS", S80, S::None, 5.5, 1300},
    {"BUMECH", "BMC", S80, S::RawMaterials, 30, 440},
    {"CIGAMES", "CIG", S80, S::InformationTechnology, 1.6, 290},
    {"CLNPHARMA", "CLN", S80, S::None, 18, 950},
    {"COMARCH", "CMR", S80, S::InformationTechnology, 260, 2100},
    {"CYBERFLKS", "CBF", S80, S::InformationTechnology, 150, 2000},
    {"DATAWALK", "DAT", S80, S::InformationTechnology, 60, 300},
    {"DEBICA", "DBC", S80, S::Chemicals, 90, 1200},
    {"DECORA", "DEC", S80, S::None, 45, 470},
    {"ELEKTROTIM", "ELT", S80, S::Construction, 50, 450},
    {"ENERGA", "ENG", S80, S::Energy, 13, 5400},
    {"ENTER", "ENT", S80, S::None, 50, 900},
    {"ERBUD", "ERB", S80, S::Construction, 35, 450},
    {"FERRO", "FRO", S80, S::None, 35, 750},
    {"FORTE", "FTE", S80, S::None, 40, 1000},
    {"GREENX", "GRX", S80 | FOR, S::RawMaterials, 2.5, 700},
    {"KOGENERA", "KGN", S80, S::Energy, 70, 1000},
    {"LUBAWA", "LBW", S80, S::None, 8, 1100},
    {"MABION", "MAB", S80, S::None, 8, 130},
    {"MEDICALG", "MDG", S80, S::None, 70, 700},
    {"MERCATOR", "MRC", S80, S::None, 60, 650},
    {"MURAPOL", "MUR", S80, S::Developers, 30, 1200},
    {"OPONEO", "OPN", S80, S::None, 50, 650},
    {"ORZEL BIALY", "OBL", S80, S::None, 65, 1100},
    {"PCCROKITA", "PCR", S80, S::Chemicals, 80, 1600},
    {"PCF GROUP", "PCF", S80, S::InformationTechnology, 15, 450},
    {"PEKABEX", "PBX", S80, S::Construction, 20, 500},
    {"PHN", "PHN", S80, S::Developers, 10, 600},
    {"POLENERGIA", "PEP", S80, S::Energy, 65, 5000},
    {"POLICE", "PCE", S80 | RES, S::Chemicals, 8, 1000},
    {"POLIMEX MS", "PXM", S80, S::Construction, 3.5, 850},
    {"PULAWY", "ZAP", S80 | RES, S::Chemicals, 100, 1900},
    {"R22", "R22", S80, S::InformationTechnology, 40, 700},
    {"RAINBOW", "RBW", S80, S::None, 120, 1750},
    {"RYVU", "RVU", S80, S::None, 50, 1200},
    {"SANOK", "SNK", S80, S::Chemicals, 20, 550},
    {"SELVITA", "SLV", S80, S::None, 55, 1000},
    {"SHOPER", "SHO", S80, S::InformationTechnology, 40, 1100},
    {"SNIEZKA", "SKA", S80, S::Chemicals, 70, 900},
    {"STALEXP", "STX", S80, S::None, 3, 750},
    {"STALPROD", "STP", S80 | RES, S::RawMaterials, 250, 1400},
    {"SYGNITY", "SGN", S80, S::InformationTechnology, 90, 1000},
    {"TARCZYNSKI", "TAR", S80, S::Food, 160, 1800},
    {"TEN SQUARE", "TEN", S80, S::InformationTechnology, 100, 710},
    {"TORPOL", "TOR", S80, S::Construction, 30, 690},
    {"TOYA", "TOA", S80, S::None, 9, 700},
    {"VERCOM", "VRC", S80, S::InformationTechnology, 100, 2200},
    {"VIGOPHOTN", "VGO", S80, S::None, 500, 400},
    {"VOXEL", "VOX", S80, S::None, 55, 580},
    {"VRG", "VRG", S80, S::None, 4, 950},
    {"WAWEL", "WWL", S80, S::Food, 500, 750},
    {"WIELTON", "WLT", S80, S::None, 6, 360},
    {"WITTCHEN", "WTN", S80, S::None, 25, 450},
    {"ZYWIEC", "ZWC", S80, S::Food, 600, 6200},
    {"IMCOMPANY", "IMC", S80 | UA, S::Food, 5, 180},
    {"ACTION", "ACT", S80, S::InformationTechnology, 15, 250},
    {"INSTALKRK", "INK", S80, S::Construction, 40, 300},
    {"MOSTALZAB", "MSZ", S80, S::Construction, 5, 300},
    {"BIOTON", "BIO", S80, S::None, 4, 350},
    {"MONNARI", "MON", S80, S::None, 7, 200},
    {"BOS", "BOS", S80, S::Banks, 14, 250},
    {"KRUSZWICA", "KSW", S80, S::Food, 60, 850},
    {"ATENDE", "ATD", S80, S::InformationTechnology, 4, 150},
    {"ELEMENTAL", "EMT", S80, S::None, 1.2, 200},
    {"QUERCUS", "QRS", S80, S::None, 3, 190},
    {"SKARBIEC", "SKH", S80, S::None, 35, 240},
    {"APLISENS", "APN", S80, S::None, 20, 200},
    {"UNIBEP", "UNI", S80, S::Construction, 8, 140},
    {"ZUE", "ZUE", S80, S::Construction, 6, 140},
    {"IPOPEMA", "IPE", S80, S::None, 3, 100},
    {"XTPL", "XTP", S80, S::None, 50, 110},
    // the rest of the main market (WIG only)
    {"AGROTON", "AGT", WIG | UA, S::Food, 4, 90},
    {"COALENERG", "CLE", WIG | UA, S::RawMaterials, 1.0, 45},
    {"KSGAGRO", "KSG", WIG | UA, S::Food, 2, 30},
    {"MILKILAND", "MLK", WIG | UA, S::Food, 1.5, 47},
    {"CAPTOR", "CTX", WIG, S::None, 20, 90},
    {"MLSYSTEM", "MLS", WIG, S::None, 15, 100},
    {"BEST", "BST", WIG, S::None, 25, 600},
    {"PCCEXOL", "PCX", WIG, S::Chemicals, 3, 500},
    {"SFINKS", "SFG", WIG, S::None, 0.6, 20},
    {"RONSON", "RON", WIG, S::Developers, 0.7, 120},
    {"TRAKCJA", "TRK", WIG, S::Construction, 2, 200},
    {"POLWAX", "PWX", WIG, S::Chemicals, 3, 90},
    {"OTMUCHOW", "OTM", WIG, S::Food, 4, 60},
    {"AMBRA", "AMB", WIG, S::Food, 22, 550},
    {"INTERFERIE", "INL", WIG, S::None, 4, 70},
    {"HELIO", "HEL", WIG, S::Food, 30, 150},
    {"PROCHEM", "PRM", WIG, S::Construction, 20, 40},
    {"LIBET", "LBT", WIG, S::Construction, 1.5, 80},
    {"ZAMET", "ZMT", WIG, S::None, 1.0, 100},
    {"PROTEKTOR", "PRT", WIG, S::None, 2, 40},
    {"REDAN", "RDN", WIG, S::None, 1.5, 40},
    {"ELZAB", "ELZ", WIG, S::InformationTechnology, 10, 160},
    {"NETIA", "NET", WIG, S::Telecommunication, 6, 2000},
    {"NOVITA", "NVT", WIG, S::Chemicals, 20, 50},
    {"BIOMEDLUB", "BML", WIG, S::None, 0.8, 50},
    // NewConnect
    {"CREEPY JAR", "CRJ", NC, S::InformationTechnology, 450, 320},
    {"VIVID GAMES", "VVD", NC, S::InformationTechnology, 0.9, 30},
    {"ONE MORE LEVEL", "OML", NC, S::InformationTechnology, 1.2, 20},
    {"DRAGO", "DRG", NC, S::InformationTechnology, 3.5, 30},
    {"SIMFABRIC", "SIM", NC, S::InformationTechnology, 12, 40},
    {"ECC GAMES", "ECC", NC, S::InformationTechnology, 3, 30},
    {"BRAND24", "B24", NC, S::InformationTechnology, 25, 110},
    {"MOBRUK", "MBR", NC, S::None, 90, 300},
    {"MOVIE GAMES", "MOV", NC, S::InformationTechnology, 15, 50},
    {"GREMI MEDIA", "GME", NC, S::Media, 25, 40},
    {"IFIRMA", "IFI", NC, S::InformationTechnology, 20, 130},
    {"NANOGROUP", "NNG", NC, S::None, 1.5, 25},
    {"LABOPRINT", "LAB", NC, S::None, 2.5, 15},
    {"MADKOM", "MDK", NC, S::InformationTechnology, 1.2, 10},
    {"T-BULL", "TBL", NC, S::InformationTechnology, 5, 15},
    {"SPYROSOFT", "SPR", NC, S::InformationTechnology, 350, 370},
    {"GAMING FACTORY", "GIF", NC, S::InformationTechnology, 2, 20},
    {"KLABATER", "KLB", NC, S::InformationTechnology, 4, 12},
    {"POLTREG", "PTG", NC, S::None, 20, 300},
    {"INNO-GENE", "IGN", NC, S::None, 6, 20},
    {"ANALIZY ONLINE", "ANL", NC, S::InformationTechnology, 30, 40},
    {"PYRAMID GAMES", "PYR", NC, S::InformationTechnology, 2, 20},
    {"ALL IN GAMES", "ALG", NC, S::InformationTechnology, 1.5, 60},
    {"PUNKPIRAT", "PUN", NC, S::InformationTechnology, 3, 10},
    {"SOFTBLUE", "SBE", NC, S::InformationTechnology, 4, 30},
    {"PHOTON ENERGY", "PEN", NC | FOR, S::Energy, 2.2, 130},
};
// clang-format on

bool MainMarket(const CompanyInfo& c) {
    // Main market means only that the NewConnect flag is absent, so rows with no flags at all
    // qualify. InSector, Polish, Technology and UkrainianBusiness all build on this test.
    return (c.members & member::NewConnect) == 0;
}

// Tests a single flag. It is a template per flag so that each instance has an address that fits
// the plain function pointer in IndexInfo::contains.
template <std::uint32_t Flag> bool HasMember(const CompanyInfo& c) {
    return (c.members & Flag) != 0;
}

// Used by the sector indices. It excludes NewConnect rows even when they carry the sector, so a
// NewConnect row in InformationTechnology is not in WIG-INFO. Sector::None is never instantiated
// here, so rows without a sector belong to no sector index.
template <Sector Kind> bool InSector(const CompanyInfo& c) {
    return MainMarket(c) && c.sector == Kind;
}

// Main-market rows without the Foreign flag. Rows built from UA carry Foreign, so Ukrainian
// businesses are left out too.
bool Polish(const CompanyInfo& c) {
    return MainMarket(c) && (c.members & member::Foreign) == 0;
}

// Groups three sectors at once. A main-market row in any of them counts here as well as in its own
// sector index.
bool Technology(const CompanyInfo& c) {
    return MainMarket(c) && (c.sector == Sector::InformationTechnology ||
                             c.sector == Sector::Telecommunication || c.sector == Sector::Media);
}

// Main-market rows with the Ukraine flag, which in the table are exactly those built from UA.
bool UkrainianBusiness(const CompanyInfo& c) {
    return MainMarket(c) && (c.members & member::Ukraine) != 0;
}

// clang-format off
constexpr IndexInfo Indices[] = {
    {"WIG20", 2900, HasMember<member::Wig20>},
    {"WIG30", 3700, HasMember<member::Wig30>},
    {"mWIG40", 6800, HasMember<member::Mwig40>},
    {"sWIG80", 25000, HasMember<member::Swig80>},
    {"WIG", 100000, MainMarket},
    {"WIG-Poland", 98000, Polish},
    {"RESPECT", 11500, HasMember<member::Respect>},
    {"NCIndex", 300, HasMember<member::NewConnect>},
    {"WIG-BANKI", 13500, InSector<Sector::Banks>},
    {"WIG-BUDOW", 11000, InSector<Sector::Construction>},
    {"WIG-CHEMIA", 9000, InSector<Sector::Chemicals>},
    {"WIG-DEWEL", 4300, InSector<Sector::Developers>},
    {"WIG-ENERG", 4200, InSector<Sector::Energy>},
    {"WIG-INFO", 7500, InSector<Sector::InformationTechnology>},
    {"WIG-MEDIA", 6500, InSector<Sector::Media>},
    {"WIG-PALIWA", 11500, InSector<Sector::Fuels>},
    {"WIG-SPOZYW", 5400, InSector<Sector::Food>},
    {"WIG-SUROWC", 5200, InSector<Sector::RawMaterials>},
    {"WIG-TELKOM", 1150, InSector<Sector::Telecommunication>},
    {"TECHWIG", 3200, Technology},
    {"WIG-Ukrain", 700, UkrainianBusiness},
};
// clang-format on
} // namespace

// The span views the static array directly: nothing is copied and the element addresses never
// change. Market relies on this, because each CompanyModel keeps a pointer to its row.
std::span<const CompanyInfo> CompanyTable() {
    return Companies;
}

// Like CompanyTable, this returns a view of static storage. IndexModel::info points into it for
// the life of the program.
std::span<const IndexInfo> IndexTable() {
    return Indices;
}

// Must accept exactly the numbers InCompanyList answers for: 0, 1, 2, 3, AllCompaniesList, 22, 23
// and 50. Any other number, negatives included, gives false.
bool IsCompanyList(int number) {
    switch (number) {
    case 0:
    case 1:
    case 2:
    case 3:
    case AllCompaniesList:
    case 22:
    case 23:
    case 50:
        return true;
    default:
        return false;
    }
}

// Maps each list number to a flag test: 0 to Wig20, 1 to Mwig40, 2 to Swig80, 3 to the main
// market, 22 to Respect, 23 to Wig30 and 50 to NewConnect. An unknown number gives false for every
// company, so its list comes out empty.
bool InCompanyList(const CompanyInfo& company, int number) {
    switch (number) {
    case 0:
        return HasMember<member::Wig20>(company);
    case 1:
        return HasMember<member::Mwig40>(company);
    case 2:
        return HasMember<member::Swig80>(company);
    case 3:
        return MainMarket(company);
    // This is the only case that ignores the flags, so it is the one list that holds both the main
    // market and NewConnect.
    case AllCompaniesList:
        return true;
    case 22:
        return HasMember<member::Respect>(company);
    case 23:
        // Matches rows marked W20 as well as those marked W30, because W20 sets the Wig30 flag.
        return HasMember<member::Wig30>(company);
    case 50:
        return HasMember<member::NewConnect>(company);
    default:
        return false;
    }
}

} // namespace market
