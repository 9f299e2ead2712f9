#pragma once
// The stores the benchmarks run on: hosts with 3 program placements and 15 asset properties each, spread evenly over
// 10 top-level folders and their 4 subfolders each, with the 26 groups.
#include <windows.h>

#include <functional>

#include "model/GavelinData.h"

constexpr int kBenchmarkTopFolders = 10;
constexpr int kBenchmarkSubFolders = 4;
constexpr int kBenchmarkPrograms = 10;
constexpr int kBenchmarkPlacements = 3;
constexpr int kBenchmarkAssetProperties = 15;

// The 26 groups, as the initial data brings them.
CGavelinData BenchmarkGroups();
// The groups, 50 folders, 10 programs and hostCount hosts; host i belongs to the groups of groupFlagOf(i) (by default
// group i mod 26).
CGavelinData MakeBenchmarkStore(int hostCount, const std::function<DWORD(int)>& groupFlagOf = {});
