// The typed flag definitions of FlagSet.
#include "cli/flag_set.h"
#include "cli/slice_values.h"

namespace tq::cli {

Flag* FlagSet::BoolVarP(bool* p, std::string_view name, std::string_view shorthand, bool value,
                        std::string_view usage) {
  Flag* flag = VarPF(std::make_shared<BoolValue>(p, value), name, shorthand, usage);
  flag->no_opt_def_val = "true";
  return flag;
}

Flag* FlagSet::StringVarP(std::string* p, std::string_view name, std::string_view shorthand,
                          std::string value, std::string_view usage) {
  return VarPF(std::make_shared<StringValue>(p, std::move(value)), name, shorthand, usage);
}

Flag* FlagSet::IntVarP(int64_t* p, std::string_view name, std::string_view shorthand, int64_t value,
                       std::string_view usage) {
  return VarPF(std::make_shared<IntValue<int64_t>>(p, value, "int"), name, shorthand, usage);
}

Flag* FlagSet::Int8VarP(int8_t* p, std::string_view name, std::string_view shorthand, int8_t value,
                        std::string_view usage) {
  return VarPF(std::make_shared<IntValue<int8_t>>(p, value, "int8"), name, shorthand, usage);
}

Flag* FlagSet::Int16VarP(int16_t* p, std::string_view name, std::string_view shorthand,
                         int16_t value, std::string_view usage) {
  return VarPF(std::make_shared<IntValue<int16_t>>(p, value, "int16"), name, shorthand, usage);
}

Flag* FlagSet::Int32VarP(int32_t* p, std::string_view name, std::string_view shorthand,
                         int32_t value, std::string_view usage) {
  return VarPF(std::make_shared<IntValue<int32_t>>(p, value, "int32"), name, shorthand, usage);
}

Flag* FlagSet::Int64VarP(int64_t* p, std::string_view name, std::string_view shorthand,
                         int64_t value, std::string_view usage) {
  return VarPF(std::make_shared<IntValue<int64_t>>(p, value, "int64"), name, shorthand, usage);
}

Flag* FlagSet::UintVarP(uint64_t* p, std::string_view name, std::string_view shorthand,
                        uint64_t value, std::string_view usage) {
  return VarPF(std::make_shared<IntValue<uint64_t>>(p, value, "uint"), name, shorthand, usage);
}

Flag* FlagSet::Uint8VarP(uint8_t* p, std::string_view name, std::string_view shorthand,
                         uint8_t value, std::string_view usage) {
  return VarPF(std::make_shared<IntValue<uint8_t>>(p, value, "uint8"), name, shorthand, usage);
}

Flag* FlagSet::Uint16VarP(uint16_t* p, std::string_view name, std::string_view shorthand,
                          uint16_t value, std::string_view usage) {
  return VarPF(std::make_shared<IntValue<uint16_t>>(p, value, "uint16"), name, shorthand, usage);
}

Flag* FlagSet::Uint32VarP(uint32_t* p, std::string_view name, std::string_view shorthand,
                          uint32_t value, std::string_view usage) {
  return VarPF(std::make_shared<IntValue<uint32_t>>(p, value, "uint32"), name, shorthand, usage);
}

Flag* FlagSet::Uint64VarP(uint64_t* p, std::string_view name, std::string_view shorthand,
                          uint64_t value, std::string_view usage) {
  return VarPF(std::make_shared<IntValue<uint64_t>>(p, value, "uint64"), name, shorthand, usage);
}

Flag* FlagSet::Float32VarP(float* p, std::string_view name, std::string_view shorthand, float value,
                           std::string_view usage) {
  return VarPF(std::make_shared<FloatValue<float>>(p, value), name, shorthand, usage);
}

Flag* FlagSet::Float64VarP(double* p, std::string_view name, std::string_view shorthand,
                           double value, std::string_view usage) {
  return VarPF(std::make_shared<FloatValue<double>>(p, value), name, shorthand, usage);
}

Flag* FlagSet::CountVarP(int64_t* p, std::string_view name, std::string_view shorthand,
                         std::string_view usage) {
  Flag* flag = VarPF(std::make_shared<CountValue>(p, 0), name, shorthand, usage);
  flag->no_opt_def_val = "+1";
  return flag;
}

Flag* FlagSet::DurationVarP(std::chrono::nanoseconds* p, std::string_view name,
                            std::string_view shorthand, std::chrono::nanoseconds value,
                            std::string_view usage) {
  return VarPF(std::make_shared<DurationValue>(p, value), name, shorthand, usage);
}

Flag* FlagSet::StringSliceVarP(std::vector<std::string>* p, std::string_view name,
                               std::string_view shorthand, std::vector<std::string> value,
                               std::string_view usage) {
  return VarPF(std::make_shared<StringSliceValue>(p, std::move(value)), name, shorthand, usage);
}

Flag* FlagSet::StringArrayVarP(std::vector<std::string>* p, std::string_view name,
                               std::string_view shorthand, std::vector<std::string> value,
                               std::string_view usage) {
  return VarPF(std::make_shared<StringArrayValue>(p, std::move(value)), name, shorthand, usage);
}

Flag* FlagSet::BoolSliceVarP(std::vector<bool>* p, std::string_view name,
                             std::string_view shorthand, std::vector<bool> value,
                             std::string_view usage) {
  return VarPF(std::make_shared<BoolSliceValue>(p, std::move(value)), name, shorthand, usage);
}

Flag* FlagSet::IntSliceVarP(std::vector<int64_t>* p, std::string_view name,
                            std::string_view shorthand, std::vector<int64_t> value,
                            std::string_view usage) {
  return VarPF(std::make_shared<NumberSliceValue<int64_t>>(p, std::move(value), "intSlice",
                                                           &ParseIntSliceItem, &FormatIntItem),
               name, shorthand, usage);
}

Flag* FlagSet::Int32SliceVarP(std::vector<int32_t>* p, std::string_view name,
                              std::string_view shorthand, std::vector<int32_t> value,
                              std::string_view usage) {
  return VarPF(std::make_shared<NumberSliceValue<int32_t>>(p, std::move(value), "int32Slice",
                                                           &ParseInt32SliceItem, &FormatInt32Item),
               name, shorthand, usage);
}

Flag* FlagSet::Int64SliceVarP(std::vector<int64_t>* p, std::string_view name,
                              std::string_view shorthand, std::vector<int64_t> value,
                              std::string_view usage) {
  return VarPF(std::make_shared<NumberSliceValue<int64_t>>(p, std::move(value), "int64Slice",
                                                           &ParseInt64SliceItem, &FormatIntItem),
               name, shorthand, usage);
}

Flag* FlagSet::UintSliceVarP(std::vector<uint64_t>* p, std::string_view name,
                             std::string_view shorthand, std::vector<uint64_t> value,
                             std::string_view usage) {
  return VarPF(std::make_shared<NumberSliceValue<uint64_t>>(p, std::move(value), "uintSlice",
                                                            &ParseUintSliceItem, &FormatUintItem),
               name, shorthand, usage);
}

Flag* FlagSet::Float32SliceVarP(std::vector<float>* p, std::string_view name,
                                std::string_view shorthand, std::vector<float> value,
                                std::string_view usage) {
  return VarPF(std::make_shared<NumberSliceValue<float>>(
                   p, std::move(value), "float32Slice", &ParseFloat32SliceItem, &FormatFloat32Item),
               name, shorthand, usage);
}

Flag* FlagSet::Float64SliceVarP(std::vector<double>* p, std::string_view name,
                                std::string_view shorthand, std::vector<double> value,
                                std::string_view usage) {
  return VarPF(std::make_shared<NumberSliceValue<double>>(
                   p, std::move(value), "float64Slice", &ParseFloat64SliceItem, &FormatFloat64Item),
               name, shorthand, usage);
}

Flag* FlagSet::StringToStringVarP(std::map<std::string, std::string>* p, std::string_view name,
                                  std::string_view shorthand,
                                  std::map<std::string, std::string> value,
                                  std::string_view usage) {
  return VarPF(std::make_shared<StringToStringValue>(p, std::move(value)), name, shorthand, usage);
}

Flag* FlagSet::StringToIntVarP(std::map<std::string, int64_t>* p, std::string_view name,
                               std::string_view shorthand, std::map<std::string, int64_t> value,
                               std::string_view usage) {
  return VarPF(std::make_shared<StringToIntValue>(p, std::move(value)), name, shorthand, usage);
}

}  // namespace tq::cli
