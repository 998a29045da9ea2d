/*
 * Stands in for the machine's load readings with public fields that a test can change between two
 * reads. An override hands back its field as it is, so an empty optional reaches the caller as a
 * missing figure. The counters let a test check how often each figure was asked for;
 * physicalMemory() answers without counting.
 */
#pragma once

#include "platform/MachineLoad.h"

// Load counters a test sets as it likes; each read answers the current values and is counted.
class FakeMachineLoad : public MachineLoad
{
public:
    std::optional<CpuTicks> ticks = CpuTicks {};
    // The 16.0 makes the product a double: 16 * 2^30 is 17179869184, more than a 32-bit int holds.
    std::optional<Memory> memoryFigures = Memory { 16.0 * (1 << 30), 12.0 * (1 << 30) };
    double installed = 16.0 * (1 << 30);
    std::optional<Disk> space = Disk { 1000, 250 };
    // Starts empty, unlike the other figures, so a test that needs a charge sets one first.
    std::optional<double> charge;
    std::optional<ByteTotals> totals = ByteTotals {};
    int cpuReads = 0;
    int memoryReads = 0;
    int diskReads = 0;
    int batteryReads = 0;
    int networkReads = 0;

    std::optional<CpuTicks> cpuTicks() override
    {
        ++cpuReads;
        return ticks;
    }
    std::optional<Memory> memory() override
    {
        ++memoryReads;
        return memoryFigures;
    }
    double physicalMemory() override { return installed; }
    std::optional<Disk> disk() override
    {
        ++diskReads;
        return space;
    }
    std::optional<double> batteryCharge() override
    {
        ++batteryReads;
        return charge;
    }
    std::optional<ByteTotals> networkTotals() override
    {
        ++networkReads;
        return totals;
    }
};
