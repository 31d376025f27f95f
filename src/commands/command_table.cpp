/*
 * Binds script command numbers and names to handler functions and flags in one constant array, and
 * hands that array to the interpreter. The number is written out in the row instead of following
 * from its position, so gaps such as 17 to 127 need no filler rows. InstallCommands passes the
 * engine object along with the rows, and the handlers reach scene, sound and script state through
 * it. CommandTable exposes the same array read-only, so a reader of the span and the interpreter
 * work from the same data.
 */
#include "commands/command_table.h"

#include "app/nem_base.h"
#include "commands/handlers.h"
#include "script/script_engine.h"

namespace nem {
namespace {

using namespace commands;

// The avi row writes kCmdSuspends directly, so a change to this shorthand does not reach it.
constexpr uint32_t kWaits = kCmdSuspends;
// Carried by rows whose handlers alter the shown picture, such as fill, mono, chon and bgon. The
// setup commands spr, ch and bg go without it.
constexpr uint32_t kPicture = kCmdChangesPicture;
// Two bits in one value: a row such as ef or bout answers to the test for suspending as well as to
// the one for transitions. A check for either has to mask its own bit instead of comparing the
// whole value.
constexpr uint32_t kTransition = kCmdSuspends | kCmdTransition;
// These rows hold nullptr as their handler, so the flag or the pointer has to be looked at before
// a call.
constexpr uint32_t kNoOp = kCmdNoOp;

// A row without a handler and without kNoOp belongs to work not done yet: running it shows once
// that it is not supported. The kNoOp rows are the names the language keeps without a meaning.
constexpr CommandRow kRows[] = {
    {0, "nop", kNoOp, nullptr},
    {1, "debug", 0, Debug},
    {2, "def", 0, Def},
    {3, "var", 0, Var},
    {4, "array", 0, Array},
    {5, "que", 0, Que},
    {6, "stack", 0, Stack},
    {7, "pool", 0, Pool},
    {8, "enque", 0, Enque},
    {9, "deque", 0, Deque},
    {10, "push", 0, Push},
    {11, "pop", 0, Pop},
    {12, "pick", kNoOp, nullptr},
    {13, "insp", kNoOp, nullptr},
    {14, "delp", kNoOp, nullptr},
    {15, "swap", kNoOp, nullptr},
    {16, "global", 0, Global},
    {128, "title", 0, Title},
    {129, "memo", 0, Memo},
    {130, "menu", kNoOp, nullptr},
    {131, "snap", kNoOp, nullptr},
    {132, "mode", 0, Mode},
    {133, "set", kNoOp, nullptr},
    {134, "layer", kNoOp, nullptr},
    {135, "msg", kNoOp, nullptr},
    {136, "exit", 0, Exit},
    {137, "pause", kWaits, Pause},
    {138, "wait", kWaits, Wait},
    {139, "call", kNoOp, nullptr},
    {140, "ret", kNoOp, nullptr},
    {141, "backtitle", 0, BackTitle},
    {142, "float", 0, Float},
    {143, "fnt", 0, Fnt},
    {144, "save", kNoOp, nullptr},
    {145, "load", kNoOp, nullptr},
    {146, "saveenable", 0, SaveEnable},
    {147, "savedisable", 0, SaveDisable},
    {148, "loadenable", 0, LoadEnable},
    {149, "loaddisable", 0, LoadDisable},
    {150, "skipenable", 0, SkipEnable},
    {151, "skipdisable", 0, SkipDisable},
    {152, "max", 0, Max},
    {153, "min", 0, Min},
    {154, "num", 0, Num},
    {155, "str", 0, Str},
    {156, "rand", 0, Rand},
    {157, "clrbacklog", 0, ClearBacklog},
    {159, "wbl", 0, Wbl},
    {160, "wnd", 0, Wnd},
    {161, "btn", 0, Btn},
    {162, "spr", 0, Spr},
    {163, "ch", 0, Ch},
    {164, "bg", 0, Bg},
    {165, "anm", kNoOp, nullptr},
    {166, "ss", kNoOp, nullptr},
    {167, "gg", 0, Gg},
    {168, "bgm", kNoOp, nullptr},
    {169, "env", kNoOp, nullptr},
    {170, "se", kNoOp, nullptr},
    {171, "cv", 0, Cv},
    {176, "bgmon", 0, Bgmon},
    {177, "bgmoff", 0, Bgmoff},
    {178, "envon", 0, Envon},
    {179, "envoff", 0, Envoff},
    {180, "seon", 0, Seon},
    {181, "seoff", 0, Seoff},
    {182, "cvon", 0, Cvon},
    {183, "cvoff", 0, Cvoff},
    {184, "avi", kCmdSuspends, Avi},
    {185, "movie", 0, Movie},
    {192, "cls", 0, Cls},
    {193, "print", kNoOp, nullptr},
    {194, "slct", 0, nullptr},
    {195, "fill", kPicture, Fill},
    {196, "mono", kPicture, Mono},
    {197, "ofs", kNoOp, nullptr},
    {198, "scroll", kNoOp, nullptr},
    {199, "move", kNoOp, nullptr},
    {200, "ef", kTransition, Ef},
    {201, "efex", 0, Efex},
    {202, "bout", kTransition, Bout},
    {203, "bin", kTransition, Bin},
    {204, "wout", kTransition, Wout},
    {205, "win", kTransition, Win},
    {207, "ud", kTransition, Ud},
    {208, "udwait", kNoOp, nullptr},
    {209, "readal", 0, Readal},
    {224, "wndon", kWaits, WndOn},
    {225, "wndoff", kWaits, WndOff},
    {226, "chon", kPicture, Chon},
    {227, "choff", kPicture, Choff},
    {228, "bgon", kPicture, Bgon},
    {229, "bgoff", kPicture, Bgoff},
    {230, "cgon", kPicture, Cgon},
    {231, "cgoff", kPicture, Bgoff},
    {232, "ssset", kNoOp, nullptr},
    {233, "ssreset", kNoOp, nullptr},
    {234, "sson", kNoOp, nullptr},
    {235, "ssoff", kNoOp, nullptr},
    {236, "anmon", kNoOp, nullptr},
    {237, "anmoff", kNoOp, nullptr},
    {238, "anmenable", kNoOp, nullptr},
    {239, "anmdisable", kNoOp, nullptr},
    {240, "anmnum", 0, Anmnum},
    {241, "btnset", 0, Btnset},
    {242, "btnreset", 0, Btnreset},
    {243, "btnon", 0, Btnon},
    {244, "btnoff", 0, Btnoff},
    {245, "btnenable", 0, Btnenable},
    {246, "btndisable", 0, Btndisable},
    {247, "rbtn", 0, Rbtn},
    {248, "ggon", 0, Ggon},
    {249, "ggoff", 0, Ggoff},
    {250, "raster", 0, Raster},
    {251, "bmp", 0, Bmp},
    {252, "fall", 0, Fall},
    {253, "filter", 0, Filter},
};

}  // namespace

// The array has static storage, so the span stays valid for the whole run. Its index is the row's
// position and not the command number: index 16 is global, but index 17 is title, number 128.
// Finding a command by number therefore needs a search or a separate index.
std::span<const CommandRow> CommandTable() {
  return kRows;
}

// The handlers are plain functions without state of their own, which is why the engine object has
// to go along with the rows.
void InstallCommands(CNemBase& nem) {
  nem.script.SetCommands(kRows, nem);
}

}  // namespace nem
