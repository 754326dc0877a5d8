// SPDX-License-Identifier: MIT
#include "DataSet.h"

#include "common/Money.h"
#include "storage/cTextTable.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace pursekin::bench {

namespace {

// A template for one generated category; its index in kinds() is the category ID minus one.
struct CategoryKind
{
    const char* name;     // Windows-1252, as the file holds it
    double monthlyBudget; // in the first year's money
    double share;         // of all expenses
    double typicalAmount; // of one expense, first year's money
    std::vector<const char*> payees;
};

// Forty categories as a household keeps them: a few large monthly bills, many small frequent purchases. Some
// names and payees carry an apostrophe or a Windows-1252 letter, as real ones do.
const std::vector<CategoryKind>& kinds()
{
    // Built once on first call; the shares are relative weights, not percentages that must sum to
    // 100.
    static const std::vector<CategoryKind> all = {
        {"Rent", 900, 0.6, 900, {"Rent", "Landlord"}},
        {"Groceries", 400, 18, 45, {"Safeway", "Trader Joe's", "Whole Foods", "Aldi", "Farmers market"}},
        {"Dining Out", 150, 9, 28, {"Caf\xe9 Rouge", "Pizza place", "Sushi bar", "Thai kitchen", "Diner"}},
        {"Coffee", 40, 8, 4.5, {"Coffee", "Espresso bar", "Bakery"}},
        {"Gas", 120, 6, 38, {"Shell", "Chevron", "Costco gas"}},
        {"Electricity", 80, 0.6, 75, {"Power company"}},
        {"Water", 35, 0.3, 33, {"Water utility"}},
        {"Internet", 50, 0.6, 50, {"Internet provider"}},
        {"Phone", 60, 0.6, 55, {"Mobile plan"}},
        {"Car Insurance", 90, 0.3, 270, {"Insurance premium"}},
        {"Car Repair", 50, 0.4, 180, {"Garage", "Tires", "Oil change"}},
        {"Public Transit", 40, 3, 2.75, {"Bus fare", "Train ticket", "Metro card"}},
        {"Parking", 20, 2, 6, {"Parking", "Parking garage"}},
        {"Health Insurance", 200, 0.6, 200, {"Health premium"}},
        {"Doctor", 30, 0.5, 60, {"Doctor visit", "Dentist", "Eye exam"}},
        {"Pharmacy", 25, 1.5, 18, {"Pharmacy", "Prescription"}},
        {"Clothing", 60, 2, 45, {"Shoes", "Jacket", "Department store", "Thrift shop"}},
        {"Household",
         50,
         3,
         20,
         {"Hardware store", "Cleaning supplies",
          "Home d\xe9"
          "cor"}},
        {"Furniture", 30, 0.3, 250, {"Furniture store", "Lamp", "Bookshelf"}},
        {"Books", 25, 1.5, 16, {"Bookstore", "E-book", "Magazine"}},
        {"Movies", 20, 1.2, 13, {"Cinema", "Streaming rental"}},
        {"Music", 15, 1, 11, {"Concert", "Album", "Music service"}},
        {"Hobbies", 40, 1.5, 25, {"Craft store", "Model kit", "Garden center"}},
        {"Sports", 35, 1, 30, {"Gym", "Swimming pool", "Sports shop"}},
        {"Gifts", 50, 1.5, 35, {"Birthday gift", "Wedding gift", "Flowers"}},
        {"Charity", 30, 0.6, 40, {"Red Cross", "Food bank", "School fundraiser"}},
        {"Travel", 100, 1, 220, {"Airline", "Hotel", "Car rental"}},
        {"Vacation", 80, 0.5, 300, {"Beach house", "Ski trip", "Camping"}},
        {"Pets", 40, 1.5, 28, {"Pet food", "Vet", "Groomer"}},
        {"Child Care", 150, 1, 110, {"Daycare", "Babysitter"}},
        {"School", 60, 0.6, 85, {"Tuition", "School supplies", "Field trip"}},
        {"Haircuts", 25, 0.8, 28, {"Barber", "Salon"}},
        {"Personal Care", 20, 1.5, 12, {"Drugstore", "Cosmetics"}},
        {"Subscriptions", 20, 0.8, 10, {"Newspaper", "Video streaming", "Cloud storage"}},
        {"Bank Fees", 5, 0.3, 8, {"Bank fee", "ATM fee"}},
        {"Taxes", 100, 0.2, 450, {"Property tax", "Income tax"}},
        {"Home Repair", 60, 0.5, 140, {"Plumber", "Electrician", "Roofer"}},
        {"Electronics", 40, 0.6, 120, {"Electronics store", "Headphones", "Printer ink"}},
        {"Lunch at Work", 60, 6, 9, {"Deli", "Food truck", "Cafeteria"}},
        {"Miscellaneous", 30, 2, 15, {"Post office", "Hardware", "Misc"}},
    };
    return all;
}

// Rounds to whole cents and raises anything under one cent to one cent, so no amount is zero or
// negative; 4.504 becomes 450 cents, then 450 × (Money::Scale / 100) raw units.
std::string moneyText(double amount)
{
    const auto cents = static_cast<std::int64_t>(std::llround(amount * 100));
    return Money::fromRaw(std::max<std::int64_t>(cents, 1) * (Money::Scale / 100)).toText();
}

// Writes one table file; binary mode keeps the CRLF line ends untranslated, and a file that cannot
// be opened throws instead of leaving a silently empty table.
class TableWriter
{
public:
    explicit TableWriter(const std::filesystem::path& path) : out_(path, std::ios::binary)
    {
        if (!out_) {
            throw std::runtime_error("cannot write " + path.string());
        }
    }
    // The fold writes FieldSep before every piece but the first, so line(3, "Rent") writes 3, the
    // separator, Rent, then CRLF.
    template <class... Pieces> void line(const Pieces&... pieces)
    {
        bool first = true;
        ((out_ << (first ? "" : std::string(1, FieldSep)) << pieces, first = false), ...);
        out_ << "\r\n";
    }

private:
    std::ofstream out_;
};

} // namespace

// December 20 of the last generated year, inside the final month of data.
Date benchToday()
{
    return Date::fromYmd(LastYear, 12, 20);
}

// Copies five format files, replacing existing ones, then writes data files for category, budget,
// expense and income; recurring gets its format file only.
void writeDataSet(const std::filesystem::path& programDir, const DataSetShape& shape)
{
    const std::filesystem::path data = programDir / "DataFiles";
    std::filesystem::create_directories(data);
    for (const char* table : {"category", "budget", "expense", "income", "recurring"}) {
        const std::string format = std::string(table) + "_format.txt";
        std::filesystem::copy_file(std::filesystem::path(PURSEKIN_DIST_DIR) / "DataFiles" / format, data / format,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Caps the count at the forty defined kinds.
    const int categories = std::min<int>(shape.categories, static_cast<int>(kinds().size()));
    // With years 30 and last year L, the data covers L − 29 through L.
    const int firstYear = LastYear - shape.years + 1;
    // Prices grow 2.5% a year: ten years after the first year every amount is multiplied by
    // 1.025^10, about 1.28.
    const auto inflation = [&](int year) { return std::pow(1.025, year - firstYear); };
    // A fixed seed gives the same data for the same shape on every call.
    std::mt19937_64 rng(20261212);

    {
        TableWriter out(data / "category.txt");
        for (int c = 1; c <= categories; ++c) {
            out.line(c, kinds()[static_cast<std::size_t>(c - 1)].name);
        }
    }
    {
        TableWriter out(data / "budget.txt");
        int id = 0;
        for (int y = firstYear; y <= LastYear; ++y) {
            for (int m = 1; m <= 12; ++m) {
                for (int c = 1; c <= categories; ++c) {
                    // The last categories come and go, so most months have a few unused ones to offer.
                    if (c > categories * 3 / 4 && (c + m + y) % 3 == 0) {
                        continue;
                    }
                    const double amount = kinds()[static_cast<std::size_t>(c - 1)].monthlyBudget * inflation(y);
                    // The budget is rounded to whole dollars before conversion, e.g. Rent 900 ×
                    // 1.28 ≈ 1152.
                    out.line(++id, m, y, c, moneyText(std::round(amount)));
                }
            }
        }
    }
    {
        // Expenses are entered as they happen, so IDs mostly follow the dates.
        const std::int32_t first = Date::fromYmd(firstYear, 1, 1).serial();
        const std::int32_t last = Date::fromYmd(LastYear, 12, 31).serial();
        // Days are drawn uniformly over the whole span, then sorted, so the IDs written in order
        // follow the dates.
        std::uniform_int_distribution<std::int32_t> dayOf(first, last);
        std::vector<std::int32_t> days(static_cast<std::size_t>(shape.expenses));
        for (auto& d : days) {
            d = dayOf(rng);
        }
        std::sort(days.begin(), days.end());
        std::vector<double> shares;
        for (int c = 0; c < categories; ++c) {
            shares.push_back(kinds()[static_cast<std::size_t>(c)].share);
        }
        // Categories are drawn by weight: Groceries at 18 is thirty times as likely as Rent at
        // 0.6.
        std::discrete_distribution<int> categoryOf(shares.begin(), shares.end());
        // The lognormal multiplier has median 1, so half the amounts fall below the kind's
        // inflated typical amount and a long tail lies above it.
        std::lognormal_distribution<double> spread(0.0, 0.5);
        TableWriter out(data / "expense.txt");
        for (std::size_t i = 0; i < days.size(); ++i) {
            const Date day = Date::fromSerial(days[i]);
            // c is a zero-based index into kinds(); the file gets c + 1 to match the category IDs
            // written above.
            const int c = categoryOf(rng);
            const CategoryKind& kind = kinds()[static_cast<std::size_t>(c)];
            const char* payee = kind.payees[rng() % kind.payees.size()];
            const double amount = kind.typicalAmount * inflation(day.year()) * spread(rng);
            out.line(i + 1, day.toText(), c + 1, payee, moneyText(amount));
        }
    }
    {
        TableWriter out(data / "income.txt");
        const char* extras[] = {"Interest", "Tax refund", "Bonus", "Garage sale", "Birthday money"};
        int id = 0;
        for (int y = firstYear; y <= LastYear; ++y) {
            for (unsigned m = 1; m <= 12; ++m) {
                // Two paychecks a month, on the 1st and the 15th, rising with inflation.
                const double pay = 1450 * inflation(y);
                out.line(++id, Date::fromYmd(y, m, 1).toText(), "Paycheck", moneyText(pay));
                out.line(++id, Date::fromYmd(y, m, 15).toText(), "Paycheck", moneyText(pay));
                // About one month in three adds an extra income on a day from 1 to 28, of 20 to
                // 419 dollars.
                if (rng() % 3 == 0) {
                    const unsigned day = 1 + static_cast<unsigned>(rng() % 28);
                    out.line(++id, Date::fromYmd(y, m, day).toText(), extras[rng() % 5], moneyText(20 + rng() % 400));
                }
            }
        }
    }
}

} // namespace pursekin::bench
