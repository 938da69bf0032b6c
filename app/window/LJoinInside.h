#pragma once
// The path of an entry named `name` inside the archive's folder `folder`
// (empty: the root).

#include <string>

inline std::string LJoinInside(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}
