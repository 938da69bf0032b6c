#pragma once
// What the machine is: physical memory, the processor and the graphics
// devices, read from /proc and /sys. Every reader takes the folder that
// stands for the root ("" or null: the real one), so tests use a fake tree.

#include <cstdint>
#include <string>
#include <vector>

// MemTotal of <root>/proc/meminfo in bytes; 0 when it cannot be read.
std::uint64_t LGetPhysicalMemory(const char* root = nullptr);
// The first "model name" of <root>/proc/cpuinfo ("" when there is none).
std::string LGetProcessorBrand(const char* root = nullptr);
// The graphics devices: the PCI devices of <root>/sys/bus/pci/devices whose
// class is 0x03xxxx, as "vendor:device" ("0x8086:0x46a6"), in name order.
std::vector<std::string> LGetGraphicsDevices(const char* root = nullptr);
