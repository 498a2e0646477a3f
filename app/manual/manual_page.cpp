/*
 * Walks the CLI11 command tree and writes it out in two forms, a roff page and a bash completion
 * script. Both take names and options from the same CLI::App objects, so a change to the command
 * line reaches them without an edit here. For the page, describe_command goes down through the
 * subcommands, using synopsis and describe_options at each level, and strings from the tree pass
 * through roff() first. The completion turns the top two levels into case branches that hold word
 * lists.
 */
#include "app/manual/manual_page.h"

#include <sstream>
#include <vector>

namespace app {

namespace {

// Text as roff shows it: backslashes escaped, no line taken for a request.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        // A bare backslash would begin a roff escape; \e prints one.
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            // A bare hyphen may be shown as a typographic one; \- keeps an option such as
            // "--store" as it is typed, so it can be searched for and copied.
            out += "\\-";
        } else {
            out += c;
        }
    }
    // roff reads a line that begins with . or ' as a request. \& prints nothing, but keeps that
    // character from coming first.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

std::vector<const CLI::App*> commands_of(const CLI::App& app) {
    std::vector<const CLI::App*> commands;
    // The empty filter asks CLI11 for the subcommands that are defined; the call without an
    // argument gives those parsed from the command line.
    for (const CLI::App* sub : app.get_subcommands({})) commands.push_back(sub);
    return commands;
}

// "SCRIPT [--store FILE] ..." from the options, as the usage line of --help.
std::string synopsis(const CLI::App& command, const std::string& path) {
    std::string line = "\\fB" + roff(path) + "\\fR";
    // One subcommand is enough to settle the form, so the loop returns on its first turn: such a
    // command shows COMMAND in place of its own arguments.
    for (const CLI::App* sub : commands_of(command)) {
        (void)sub;
        return line + " \\fICOMMAND\\fR ...";
    }
    for (const CLI::Option* option : command.get_options()) {
        if (option->get_name() == "--help") continue;
        const std::string type = option->get_type_name();
        if (option->get_positional()) {
            // The type name, when there is one, labels the argument. A required FILE is shown
            // bare, an optional one as [FILE].
            const std::string name = type.empty() ? option->get_name() : type;
            line += option->get_required() ? " \\fI" + roff(name) + "\\fR"
                                           : " [\\fI" + roff(name) + "\\fR]";
        }
    }
    return line + " [\\fIOPTIONS\\fR]";
}

void describe_options(std::ostringstream& out, const CLI::App& command) {
    for (const CLI::Option* option : command.get_options()) {
        // An option without a description stays out of the page, though option_names still offers
        // it for completion.
        if (option->get_name() == "--help" || option->get_description().empty()) continue;
        // A positional gets the same label as in the synopsis, so the reader can match the two.
        // For an option, get_name(false, true) gives all its names, short and long.
        std::string names =
            option->get_positional()
                ? (option->get_type_name().empty() ? option->get_name() : option->get_type_name())
                : option->get_name(false, true);
        out << ".TP\n\\fB" << roff(names) << "\\fR";
        // Flags take no value and have a type size of 0, so no type follows their names.
        if (!option->get_positional() && option->get_type_size() != 0 &&
            !option->get_type_name().empty())
            out << " \\fI" << roff(option->get_type_name()) << "\\fR";
        out << "\n" << roff(option->get_description()) << "\n";
    }
}

// Goes depth first: a subcommand's section follows its parent's text and is headed by the full
// path, the parent's words and then its own name.
void describe_command(std::ostringstream& out, const CLI::App& command, const std::string& path) {
    out << ".SS " << roff(path) << "\n";
    out << synopsis(command, path) << "\n.PP\n" << roff(command.get_description()) << "\n";
    describe_options(out, command);
    for (const CLI::App* sub : commands_of(command))
        describe_command(out, *sub, path + " " + sub->get_name());
}

std::string words(const std::vector<std::string>& list) {
    std::string out;
    for (const std::string& w : list) out += (out.empty() ? "" : " ") + w;
    return out;
}

std::vector<std::string> option_names(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
        if (option->get_positional()) continue;
        // CLI11 keeps the names without their dashes, so they are put back here.
        for (const std::string& n : option->get_lnames()) names.push_back("--" + n);
        for (const std::string& n : option->get_snames()) names.push_back("-" + n);
    }
    return names;
}

std::vector<std::string> command_names(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::App* sub : commands_of(command)) names.push_back(sub->get_name());
    return names;
}

}  // namespace

std::string manual_page(const CLI::App& cli) {
    std::ostringstream out;
    out << ".TH NIMBARO 1 \"\" \"nimbaro\" \"User Commands\"\n";
    // The description is read as "name: text"; the + 2 steps over the colon and the blank after
    // it.
    out << ".SH NAME\nnimbaro \\- "
        << roff(cli.get_description().substr(cli.get_description().find(':') + 2)) << "\n";
    out << ".SH SYNOPSIS\n";
    for (const CLI::App* command : commands_of(cli)) {
        // Without .br, roff would fill the usage lines together into one paragraph.
        out << synopsis(*command, "nimbaro " + command->get_name()) << "\n.br\n";
    }
    out << ".SH DESCRIPTION\n" << roff(cli.get_description()) << "\n";
    out << ".SH OPTIONS\n";
    describe_options(out, cli);
    out << ".SH COMMANDS\n";
    for (const CLI::App* command : commands_of(cli))
        describe_command(out, *command, "nimbaro " + command->get_name());
    out << ".SH EXIT STATUS\n" << roff(cli.get_footer()) << "\n";
    out << ".SH FILES\n.TP\n\\fI$XDG_DATA_HOME/nimbaro/store.nimbaro\\fR\n"
           "your own store, made from the demo store on the first boot\n"
           ".TP\n\\fI$XDG_CONFIG_HOME/nimbaro/keys.conf\\fR\nthe host keys' bindings\n";
    out << ".SH SEE ALSO\nThe scripting reference, docs/scripting.md in the documentation "
           "folder (share/doc/nimbaro).\n";
    return out.str();
}

std::string bash_completion(const CLI::App& cli) {
    std::ostringstream out;
    // The command words typed so far select the lists; the most specific case comes
    // first. An option is completed from the options, a command word from the
    // subcommands, anything else as a file name.
    out << "# bash completion for nimbaro, made from its command line\n"
           "_nimbaro() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} command=\"\" subs=\"\" opts=\"\" i\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        case ${COMP_WORDS[i]} in -*) ;; *) command=\"$command ${COMP_WORDS[i]}\" ;; "
           "esac\n"
           "    done\n"
           "    case \"$command\" in\n";
    // The patterns passed in quote the command words, so bash matches those literally; the *
    // outside the quotes takes whatever is typed after them, such as a file name.
    const auto emit = [&out](const std::string& pattern, const CLI::App& command) {
        out << "        " << pattern << ") subs=\"" << words(command_names(command))
            << "\"; opts=\"" << words(option_names(command)) << "\" ;;\n";
    };
    for (const CLI::App* command : commands_of(cli)) {
        // bash takes the first branch that matches, and the one for " A" also matches " A B", so
        // the subcommands' branches must come before their parent's. The leading blank is there
        // because the script puts one before each word it adds to command.
        for (const CLI::App* sub : commands_of(*command))
            emit("\" " + command->get_name() + " " + sub->get_name() + "\"*", *sub);
        emit("\" " + command->get_name() + "\"*", *command);
    }
    // Reached when no command word has matched: this offers the top-level commands and options.
    emit("*", cli);
    out << "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n"
           "    elif [[ -n $subs ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$subs\" -- \"$cur\"))\n"
           "    else\n"
           "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "    fi\n"
           "}\n"
           "complete -o filenames -F _nimbaro nimbaro\n";
    return out.str();
}

}  // namespace app
