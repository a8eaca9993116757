#include "autoprompt/term/keys.h"

#include <map>

#include "lib/gofmt/utf8.h"

namespace tq::autoprompt::term {
namespace {

constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

Key Named(std::string name) { return Key{"", std::move(name), false}; }

// "1;5" style parameters to a prefix: 2 shift, 3 alt, 5 ctrl.
std::string Modifiers(std::string_view params) {
  size_t semi = params.find(';');
  if (semi == std::string_view::npos) return "";
  std::string_view mod = params.substr(semi + 1);
  if (mod == "3" || mod == "4") return "alt+";
  if (mod == "5" || mod == "6") return "ctrl+";
  if (mod == "7" || mod == "8") return "ctrl+alt+";
  if (mod == "2") return "shift+";
  return "";
}

// A CSI sequence (after "ESC ["): its key name, or "" when unknown.
std::string CsiName(std::string_view params, char final) {
  static const std::map<char, std::string> kLetters = {
      {'A', "up"}, {'B', "down"}, {'C', "right"}, {'D', "left"}, {'H', "home"},     {'F', "end"},
      {'P', "f1"}, {'Q', "f2"},   {'R', "f3"},    {'S', "f4"},   {'Z', "shift+tab"}};
  if (final != '~') {
    auto it = kLetters.find(final);
    return it == kLetters.end() ? "" : Modifiers(params) + it->second;
  }
  static const std::map<std::string, std::string> kTilde = {
      {"1", "home"},   {"7", "home"}, {"4", "end"},    {"8", "end"},  {"3", "delete"},
      {"2", "insert"}, {"5", "pgup"}, {"6", "pgdown"}, {"11", "f1"},  {"12", "f2"},
      {"13", "f3"},    {"14", "f4"},  {"15", "f5"},    {"17", "f6"},  {"18", "f7"},
      {"19", "f8"},    {"20", "f9"},  {"21", "f10"},   {"23", "f11"}, {"24", "f12"}};
  std::string_view number = params.substr(0, params.find(';'));
  auto it = kTilde.find(std::string(number));
  return it == kTilde.end() ? "" : Modifiers(params) + it->second;
}

Key Control(unsigned char c) {
  switch (c) {
    case '\r':
    case '\n':
      return Named("enter");
    case '\t':
      return Named("tab");
    case 0x7f:
      return Named("backspace");
    case 0x1b:
      return Named("esc");
    case 0:
      return Named("ctrl+@");
    default:
      return Named(std::string("ctrl+") + static_cast<char>('a' + c - 1));
  }
}

}  // namespace

std::vector<Key> KeyDecoder::Feed(std::string_view bytes) {
  std::string buf = pending_ + std::string(bytes);
  pending_.clear();
  std::vector<Key> keys;
  size_t i = 0;
  while (i < buf.size()) {
    std::string_view rest = std::string_view(buf).substr(i);
    if (in_paste_) {
      size_t end = rest.find(kPasteEnd);
      if (end == std::string_view::npos) {
        paste_.append(rest);
        break;
      }
      paste_.append(rest.substr(0, end));
      keys.push_back(Key{paste_, paste_, true});
      paste_.clear();
      in_paste_ = false;
      i += end + kPasteEnd.size();
      continue;
    }
    unsigned char c = static_cast<unsigned char>(rest[0]);
    if (c == 0x1b) {
      if (rest.substr(0, kPasteStart.size()) == kPasteStart) {
        in_paste_ = true;
        i += kPasteStart.size();
        continue;
      }
      if (rest.size() == 1) {
        keys.push_back(Named("esc"));
        ++i;
        continue;
      }
      char next = rest[1];
      if (next == '[' || next == 'O') {
        size_t j = 2;
        while (j < rest.size() && !(rest[j] >= 0x40 && rest[j] <= 0x7e)) ++j;
        if (j >= rest.size()) {
          pending_ = std::string(rest);
          break;
        }
        std::string name = CsiName(rest.substr(2, j - 2), rest[j]);
        if (!name.empty()) keys.push_back(Named(name));
        i += j + 1;
        continue;
      }
      if (next == 0x7f || next == 0x08) {
        keys.push_back(Named("alt+backspace"));
        i += 2;
        continue;
      }
      if (next == 0x1b) {
        keys.push_back(Named("esc"));
        ++i;
        continue;
      }
      if (static_cast<unsigned char>(next) < 0x20) {
        keys.push_back(Named("alt+" + Control(static_cast<unsigned char>(next)).name));
        i += 2;
        continue;
      }
      lib::gofmt::DecodedRune r = lib::gofmt::DecodeRune(rest.substr(1));
      keys.push_back(Named("alt+" + std::string(rest.substr(1, r.width))));
      i += 1 + r.width;
      continue;
    }
    if (c < 0x20 || c == 0x7f) {
      keys.push_back(Control(c));
      ++i;
      continue;
    }
    // A UTF-8 character, possibly cut by the end of the chunk.
    size_t need = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
    if (rest.size() < need) {
      pending_ = std::string(rest);
      break;
    }
    std::string text(rest.substr(0, need));
    keys.push_back(Key{text, text == " " ? "space" : text, false});
    i += need;
  }
  return keys;
}

}  // namespace tq::autoprompt::term
