// SPDX-License-Identifier: MIT
// A million expenses over ten years (about 8,300 a month, 40 categories): the size at which every screen fill
// must still feel immediate, since each one filters and sorts the expense table again.
#include "storage/RecordSet.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

using namespace pursekin;

namespace {

constexpr int Rows = 1'000'000;
constexpr int Categories = 40;

struct Piece
{
    std::string date, cat, desc, amount;
};

// The pieces of a data file, as text, so that the load benchmark converts them as a load would.
const std::vector<Piece>& pieces()
{
    static const std::vector<Piece> all = [] {
        const char* words[] = {"Groceries", "gas", "Rent", "coffee", "Books", "pharmacy", "Dinner", "bus"};
        std::mt19937 rng(1);
        std::uniform_int_distribution<int> dayOf(0, 3652), catOf(1, Categories), wordOf(0, 7), cents(1, 50000);
        const Date first = Date::fromYmd(2000, 1, 1);
        std::vector<Piece> v;
        v.reserve(Rows);
        for (int i = 0; i < Rows; ++i) {
            v.push_back({first.addDays(dayOf(rng)).toText(), std::to_string(catOf(rng)),
                         std::string(words[wordOf(rng)]) + " " + std::to_string(i % 997),
                         Money::fromRaw(cents(rng) * 100).toText()});
        }
        return v;
    }();
    return all;
}

RecordSet::Ptr load()
{
    auto rs = RecordSet::create();
    rs->AppendField("ID", FieldType::Integer);
    rs->AppendField("TrxDate", FieldType::Date);
    rs->AppendField("CatID", FieldType::Integer);
    rs->AppendField("TrxDesc", FieldType::Text, 50);
    rs->AppendField("TrxAmt", FieldType::Currency);
    rs->AppendField("Modified", FieldType::Boolean);
    rs->AppendField("New", FieldType::Boolean);
    rs->AppendField("RowNumber", FieldType::Integer);
    rs->Open();
    int id = 0;
    for (const Piece& p : pieces()) {
        rs->AddNew();
        ++id;
        rs->Set(0, id);
        rs->SetText(1, p.date);
        rs->SetText(2, p.cat);
        rs->SetText(3, p.desc);
        rs->SetText(4, p.amount);
        rs->Set(5, false);
        rs->Set(6, false);
        rs->Set(7, id);
    }
    return rs;
}

RecordSet& table()
{
    static const RecordSet::Ptr rs = load();
    return *rs;
}

std::string monthFilter(int k)
{
    const int year = 2000 + (k / 12) % 10, month = 1 + k % 12;
    const Date last = Date::fromYmd(year, static_cast<unsigned>(month), 1).addDays(31);
    const Date end = Date::fromYmd(last.year(), last.month(), 1).addDays(-1);
    return "TrxDate >= " + std::to_string(month) + "/1/" + std::to_string(year) + " and TrxDate <= " + end.toText();
}

void BM_LoadAddNewSet(benchmark::State& state)
{
    pieces();
    for (auto _ : state) {
        auto rs = load();
        benchmark::DoNotOptimize(rs->RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_MonthFilter(benchmark::State& state)
{
    RecordSet& rs = table();
    int k = 0;
    for (auto _ : state) {
        rs.SetFilter(monthFilter(k++));
        benchmark::DoNotOptimize(rs.RecordCount());
    }
    state.counters["rows"] = static_cast<double>(rs.RecordCount());
    rs.ClearFilter();
}

// The first filter after the date column changed, which has to sort the column again.
void BM_MonthFilterAfterEdit(benchmark::State& state)
{
    RecordSet& rs = table();
    int k = 0;
    for (auto _ : state) {
        rs.MoveFirst();
        rs.Set("TrxDate", rs.GetDate("TrxDate").addDays(k % 2 == 0 ? 1 : -1));
        rs.SetFilter(monthFilter(k++));
        benchmark::DoNotOptimize(rs.RecordCount());
    }
    rs.ClearFilter();
}

// The same month through a whole-table scan (an "or" at the top leaves no column to narrow by), for comparison.
void BM_MonthFilterScan(benchmark::State& state)
{
    RecordSet& rs = table();
    int k = 0;
    for (auto _ : state) {
        std::string criteria(1, '(');
        criteria += monthFilter(k++);
        criteria += ") or ID < 0";
        rs.SetFilter(criteria);
        benchmark::DoNotOptimize(rs.RecordCount());
    }
    rs.ClearFilter();
}

void BM_MonthCategoryFilter(benchmark::State& state)
{
    RecordSet& rs = table();
    int k = 0;
    for (auto _ : state) {
        rs.SetFilter(monthFilter(k / Categories) + " and CatID = " + std::to_string(1 + k % Categories));
        ++k;
        benchmark::DoNotOptimize(rs.RecordCount());
    }
    state.counters["rows"] = static_cast<double>(rs.RecordCount());
    rs.ClearFilter();
}

void BM_SortDateDescThenDescriptionAmount(benchmark::State& state)
{
    RecordSet& rs = table();
    for (auto _ : state) {
        state.PauseTiming();
        rs.SetSort(""); // back to load order, so every round sorts the same input
        state.ResumeTiming();
        rs.SetSort("TrxDate desc, TrxDesc, TrxAmt");
        benchmark::DoNotOptimize(rs.AbsolutePosition());
    }
    rs.SetSort("");
}

} // namespace

BENCHMARK(BM_LoadAddNewSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthFilter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonthFilterAfterEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthFilterScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthCategoryFilter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortDateDescThenDescriptionAmount)->Unit(benchmark::kMillisecond);
