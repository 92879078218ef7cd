// write_places FILE: writes the windows' design for the shell and Python checks, one
// NAME=VALUE a line, so that they click and look where the design puts things:
//   Form1_Command2_left=296  Form1_Command2_x=336  (its middle)  gold_edge=7A550A
//   Form2_caption=О программе Ozmirel  (the value as it stands: no quotes, nothing escaped)
// Every reader takes the value as all that follows the first '=' on its line; lines that begin
// with '#' are comments. Places in pixels at the design's dpi; a control's within its window's
// client area.
#include <cstdio>
#include <cstring>
#include <string>

#include "ui/window_design.h"

namespace {

using namespace ozm;

// A value runs to the end of its line: one with a line break in it cannot be written.
bool fine = true;
const char* Plain(const char* name, const char* text) {
    if (std::strpbrk(text, "\r\n")) {
        std::fprintf(stderr, "write_places: %s has a line break, which this file cannot hold\n", name);
        fine = false;
    }
    return text;
}

const char* KindName(design::Kind kind) {
    switch (kind) {
        case design::Kind::label: return "label";
        case design::Kind::bar: return "bar";
        case design::Kind::slider: return "slider";
        case design::Kind::frame: return "frame";
        case design::Kind::button: return "button";
        case design::Kind::picture: return "picture";
        case design::Kind::line: return "line";
    }
    return "";
}

void Box(std::FILE* out, const std::string& prefix, const ScreenBox& b) {
    std::fprintf(out, "%s_left=%d\n%s_top=%d\n%s_width=%d\n%s_height=%d\n%s_x=%d\n%s_y=%d\n", prefix.c_str(), b.left,
                 prefix.c_str(), b.top, prefix.c_str(), b.width, prefix.c_str(), b.height, prefix.c_str(),
                 b.left + b.width / 2, prefix.c_str(), b.top + b.height / 2);
}

void Window(std::FILE* out, const design::Window& w) {
    std::fprintf(out, "%s_caption=%s\n", w.name, Plain(w.name, w.caption));
    Box(out, w.name, Pixels(w.client, kDesignDpi));
    std::string names;
    for (const design::Control& c : w) names += (names.empty() ? "" : " ") + std::string(c.name);
    std::fprintf(out, "%s_controls=%s\n", w.name, names.c_str());
    for (const design::Control& c : w) {
        const std::string prefix = std::string(w.name) + "_" + c.name;
        const TwipsBox at = w.InClientArea(c);
        Box(out, prefix, c.kind == design::Kind::line ? LinePixels(at, kDesignDpi) : Pixels(at, kDesignDpi));
        std::fprintf(out, "%s_kind=%s\n", prefix.c_str(), KindName(c.kind));
        if (c.text) std::fprintf(out, "%s_text=%s\n", prefix.c_str(), Plain(c.name, c.text));
        if (c.background) std::fprintf(out, "%s_background=%06X\n", prefix.c_str(), static_cast<unsigned>(*c.background));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_places FILE\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "# The windows' design for the checks, written by the build from ui/window_design.cpp.\n");
    for (const design::Window* w : {&design::kForm1, &design::kForm2}) Window(out, *w);
    std::fprintf(out, "refresh_ms=%d\n", design::kRefreshMs);
    std::fprintf(out, "gold_light=%06X\ngold_deep=%06X\ngold_edge=%06X\n", static_cast<unsigned>(design::kGoldLight),
                 static_cast<unsigned>(design::kGoldDeep), static_cast<unsigned>(design::kGoldEdge));
    return std::fclose(out) == 0 && fine ? 0 : 1;
}
