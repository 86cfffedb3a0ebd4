// Extended attributes of files named by DOS-form names: the system calls behind the
// description attributes. Only the user namespace is touched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_path.h"

// Outcome of an attribute call: the errno of a failure, 0 on success.
struct XattrResult {
  int error = 0;          // errno of the failure, 0 when the call worked
  bool unsupported = false;  // the file system keeps no user attributes
};

// The names of the file's attributes in the user namespace ("user." cut off), with the sum of
// their value sizes in `total`. A file system without user attributes gives no names.
XattrResult HostListUserXattrs(std::string_view name, std::vector<std::string>& names,
                               std::size_t& total);
// The value of user.<attr>; `found` is false when the file has no such attribute (or the file
// system keeps none).
XattrResult HostGetUserXattr(std::string_view name, std::string_view attr, std::string& value,
                             bool& found);
// Sets user.<attr> to the value; the other attributes stay as they are.
XattrResult HostSetUserXattr(std::string_view name, std::string_view attr,
                             std::string_view value);

// The same for a name resolved once (ResolveDosPath), for a caller that makes several calls
// on one file.
XattrResult HostListUserXattrs(const ResolvedPath& name, std::vector<std::string>& names,
                               std::size_t& total);
XattrResult HostGetUserXattr(const ResolvedPath& name, std::string_view attr, std::string& value,
                             bool& found);
XattrResult HostSetUserXattr(const ResolvedPath& name, std::string_view attr,
                             std::string_view value);
