// How the private API's package segments and service names become the tree's field names,
// YAML keys and the order of fields.
#pragma once

#include <string>
#include <string_view>

namespace tq::endpointtree {

struct FieldName {
  std::string field;  // "LoadBalancer"
  std::string key;    // "load-balancer"
};

// A sub-node's names from its package segment: words split at "_", the fixed word list
// ("iam" -> IAM, "loadbalancer" -> Load Balancer, ...), each other word with a capital first
// letter; the key is the words in lower case joined by "-". The segment "endpoint" becomes
// RozuzEndpoint, since Endpoint is every node's own place.
FieldName SegmentField(std::string_view segment);

// A slot's names from its service: the name without a final "Service", and that in kebab case.
FieldName SlotField(std::string_view service);

// Kebab case of a field name: "-" before a capital after a small letter or digit, and before
// the last capital of a run that a small letter follows; lower-cased. "UK8S" before a
// capitalised word stays one piece.
std::string KebabKey(std::string_view field);

// Whether a segment names a version ("v1", "v2", "v1alpha", "v1alpha1", "v2beta1", ...).
bool IsVersionSegment(std::string_view segment);

// Order of sub-nodes inside a node: versions first (major, then alpha before beta before the
// release, a bare pre-release before a numbered one), then the others by field name without
// regard to case. Arguments are (segment, field name) pairs.
bool SubNodeLess(std::string_view segment_a, std::string_view field_a, std::string_view segment_b,
                 std::string_view field_b);

// Order of slots: by service name without regard to case ("QuotaLimitService" first).
bool ServiceLess(std::string_view a, std::string_view b);

}  // namespace tq::endpointtree
