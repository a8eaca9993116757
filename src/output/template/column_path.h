// The field template of a summary column given as a field path, as in
// "summary[name, instance.id, instance.disks[0].size]".
#pragma once

#include <string>
#include <string_view>

namespace tq::output::tmpl {

// Converts `path` to a template: each dot-separated part becomes an
// upper-camel field name ("boot_disk.disk-id" gives "{{ .BootDisk.DiskId }}").
// A part may end in list indexes ("disks[0]"); the element at that position
// is then selected, and a list too short for it leaves the cell blank:
//   {{ range $i0, $e0 := .Instance.Disks }}{{ if eq $i0 0 }}{{ $e0.Size }}
//   {{ break }}{{ end }}{{ end }}  (on one line).
// Brackets holding anything but up to nine digits are left as written, so
// such a template fails to parse.
std::string ColumnTemplateForPath(std::string_view path);

}  // namespace tq::output::tmpl
