/*
 * Reads MIB files into parsed modules and links them, with the built-in ones, into one tree.
 * AddFolder() passes files to AddFile(), which passes their text to AddText(); modules and
 * messages pile up in the loader until Load() hands them to a TMibLinker. The linker orders
 * modules so that imports come first, then runs a TModuleLink on those that did not fail: imports,
 * types, OIDs, placing in the tree, exports. Modules share results through their Exports and
 * through FGlobal, so the order of linking decides what a name finds. Trouble becomes a message,
 * and linking goes on with what is left.
 */
#include "mib/mibloader.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "mib/mibbuiltin.h"

namespace {

// A path as UTF-8 text, whatever the system's own encoding of it (Windows: UTF-16).
std::string PathText(const std::filesystem::path& path) {
  // In C++20 u8string() holds char8_t, so the units are copied one by one into a plain char
  // string.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The SMI's own types, known by name even where a module forgets to import them, as SMIv1
// modules often do.
std::shared_ptr<const TMibSyntax> WellKnownType(std::string_view name) {
  struct TWellKnown {
    std::string_view Name;
    TMibBaseType Base;
  };
  static constexpr std::array Types{
      TWellKnown{"Integer32", TMibBaseType::Integer},   TWellKnown{"Unsigned32", TMibBaseType::Unsigned32},
      TWellKnown{"Gauge32", TMibBaseType::Unsigned32},  TWellKnown{"Gauge", TMibBaseType::Unsigned32},
      TWellKnown{"Counter32", TMibBaseType::Counter32}, TWellKnown{"Counter", TMibBaseType::Counter32},
      TWellKnown{"Counter64", TMibBaseType::Counter64}, TWellKnown{"TimeTicks", TMibBaseType::TimeTicks},
      TWellKnown{"IpAddress", TMibBaseType::IpAddress}, TWellKnown{"NetworkAddress", TMibBaseType::IpAddress},
      TWellKnown{"Opaque", TMibBaseType::Opaque},       TWellKnown{"ObjectName", TMibBaseType::ObjectIdentifier},
  };
  for (const TWellKnown& type : Types) {
    if (type.Name != name) continue;
    auto syntax = std::make_shared<TMibSyntax>();
    // Base is the common type while TypeName keeps the name asked for: "Gauge" gives Unsigned32
    // named Gauge.
    syntax->Base = type.Base;
    syntax->TypeName = name;
    return syntax;
  }
  return nullptr;
}

// Stands in for a type that could not be found: it carries the name and leaves the rest at its
// defaults, so callers have an object to copy.
std::shared_ptr<const TMibSyntax> UnknownType(std::string_view name) {
  auto syntax = std::make_shared<TMibSyntax>();
  syntax->TypeName = name;
  return syntax;
}

constexpr std::array<std::string_view, 5> RootNames{"ccitt", "iso", "joint-iso-ccitt", "itu-t", "joint-iso-itu-t"};

}  // namespace

// Links parsed modules into a tree; a friend of TMibTree.
class TMibLinker {
 public:
  TMibLinker(const TMibLimits& limits, TMibTree& tree) : FLimits(limits), FTree(tree) {}

  void Link(const std::vector<TMibParsedModule>& loaded, const std::vector<TMibParsedModule>& builtins,
            const std::vector<TMibMessage>& readMessages) {
    // Messages from reading go first; those of the linker are appended behind them.
    FTree.FMessages = readMessages;
    for (const TMibParsedModule& module : loaded) {
      // The value stored is the index the entry is about to get, so try_emplace must come before
      // the push_back. On a duplicate nothing is stored and the earlier module stays.
      const auto [it, added] = FByName.try_emplace(module.Name, FEntries.size());
      if (!added) {
        const TMibParsedModule& first = *FEntries[it->second].Module;
        Warn(module.File, module.Line,
             "module " + module.Name + " is also in " + first.File + ":" + std::to_string(first.Line) +
                 ", which is used");
        continue;
      }
      FEntries.push_back({&module, false, false, 0, {}});
    }
    for (const TMibParsedModule& module : builtins) {
      // A built-in module is added only if no file brought a module of that name, so a loaded one
      // replaces it without a warning.
      if (FByName.try_emplace(module.Name, FEntries.size()).second) FEntries.push_back({&module, true, false, 0, {}});
    }
    // Built-in modules first, so that their names come first where two modules define one.
    std::vector<size_t> roots;
    for (size_t i = 0; i < FEntries.size(); ++i)
      if (FEntries[i].BuiltIn) roots.push_back(i);
    for (size_t i = 0; i < FEntries.size(); ++i)
      if (!FEntries[i].BuiltIn) roots.push_back(i);
    std::vector<size_t> order;
    for (const size_t root : roots) Order(root, order);
    // A failed module gets no place in the tree's list of modules and exports nothing; modules
    // importing from it report that in Import().
    for (const size_t entry : order)
      if (!FEntries[entry].Failed) LinkModule(FEntries[entry]);
  }

 private:
  struct TSymbol {
    // Missing marks a name whose trouble has been told or counted already, so that those who use
    // it add no error of their own.
    enum class TKind : uint8_t { Value, Type, Macro, Missing } Kind = TKind::Missing;
    uint32_t Node = 0;
    std::shared_ptr<const TMibSyntax> Syntax;
    uint32_t Module = 0;  // the tree's index of the module that defines it
  };

  struct TEntry {
    const TMibParsedModule* Module;
    bool BuiltIn;
    // Set while ordering, for a cycle or for imports nested too deep, and so known before the
    // first module is linked.
    bool Failed = false;
    uint8_t State = 0;  // 0 not seen, 1 on the path being followed, 2 ordered
    // Filled by Export() at the end of the module's own link. It also holds definitions that
    // failed, as Missing.
    std::unordered_map<std::string, TSymbol> Exports;
  };

  void Error(const std::string& file, uint32_t line, std::string text) {
    FTree.FMessages.push_back({file, line, std::move(text), false});
  }
  void Warn(const std::string& file, uint32_t line, std::string text) {
    FTree.FMessages.push_back({file, line, std::move(text), true});
  }

  // Depth-first over imports without recursion, so that a long chain costs no stack; a module
  // comes after every module it imports from. A cycle fails every module on it.
  void Order(size_t root, std::vector<size_t>& order) {
    if (FEntries[root].State != 0) return;
    struct TStep {
      size_t Entry;
      size_t NextImport;
    };
    std::vector<TStep> path{{root, 0}};
    FEntries[root].State = 1;
    while (!path.empty()) {
      // This reference dies when path grows, so the push_back must stay the last thing done in a
      // round. The references into FEntries hold, as that vector no longer grows here.
      TStep& step = path.back();
      TEntry& entry = FEntries[step.Entry];
      if (step.NextImport == entry.Module->Imports.size()) {
        entry.State = 2;
        order.push_back(step.Entry);
        path.pop_back();
        continue;
      }
      const TMibParsedImport& import = entry.Module->Imports[step.NextImport++];
      const auto found = FByName.find(import.Module);
      // A module that is not there does not matter for the order; Import() reports it.
      if (found == FByName.end()) continue;
      TEntry& target = FEntries[found->second];
      if (target.State == 1) {
        std::string cycle = import.Module;
        // Finds the part of the path behind the target. With A, B, C on the path and C importing
        // B, start ends at 2, so the loop fails C, the line after it fails B, and the message
        // reads "B -> C -> B". A only leads to the cycle and does not fail.
        size_t start = path.size();
        while (start > 0 && path[start - 1].Entry != found->second) --start;
        for (size_t i = start; i < path.size(); ++i) {
          FEntries[path[i].Entry].Failed = true;
          cycle += " -> " + FEntries[path[i].Entry].Module->Name;
        }
        target.Failed = true;
        Error(entry.Module->File, import.Line, "cycle of imports: " + cycle + " -> " + import.Module);
        continue;
      }
      if (target.State == 2) continue;
      // Only the module at the end of the path fails. The target keeps state 0 and can still be
      // ordered from another root, on a shorter path.
      if (path.size() >= FLimits.MaxImportDepth) {
        entry.Failed = true;
        Error(entry.Module->File, import.Line,
              "imports nested deeper than " + std::to_string(FLimits.MaxImportDepth) + " modules");
        continue;
      }
      target.State = 1;
      path.push_back({found->second, 0});
    }
  }

  // One module: its imports, types and definitions.
  class TModuleLink {
   public:
    TModuleLink(TMibLinker& linker, TEntry& entry, uint32_t index)
        : FL(linker), FEntry(entry), FM(*entry.Module), FIndex(index), FFile(FM.File) {}

    // The steps depend on each other: types and OIDs look into the imports, Place() needs finished
    // types and nodes, and Export() hands on the results. OIDs are all resolved before the first
    // is placed, so a definition may stand under one written further down.
    void Run() {
      Import();
      // The maps lead from a name to its first index. A second definition of the name is still
      // worked through by the loops below, but lookups by name do not reach it.
      for (size_t i = 0; i < FM.Types.size(); ++i) {
        if (!FOwnTypes.try_emplace(FM.Types[i].Name, i).second)
          FL.Warn(FFile, FM.Types[i].Line, FM.Types[i].Name + " is defined twice; the first is used");
      }
      for (size_t i = 0; i < FM.Definitions.size(); ++i) {
        if (!FOwnValues.try_emplace(FM.Definitions[i].Name, i).second)
          FL.Warn(FFile, FM.Definitions[i].Line, FM.Definitions[i].Name + " is defined twice; the first is used");
      }
      FTypes.assign(FM.Types.size(), nullptr);
      FTypeState.assign(FM.Types.size(), 0);
      for (size_t i = 0; i < FM.Types.size(); ++i) OwnType(i, 0);
      FNodes.assign(FM.Definitions.size(), 0);
      FState.assign(FM.Definitions.size(), 0);
      for (size_t i = 0; i < FM.Definitions.size(); ++i) Resolve(i);
      size_t placed = 0;
      for (size_t i = 0; i < FM.Definitions.size(); ++i) {
        if (FState[i] != Resolved) continue;
        Place(FM.Definitions[i], FNodes[i]);
        ++placed;
      }
      // One message gives the count, as a single absent module can leave out hundreds of
      // definitions.
      if (FLeftOut > 0)
        FL.Error(FFile, FM.Line,
                 std::to_string(FLeftOut) + " definitions left out: their OIDs need names that are not loaded");
      Export();
      // Counts definitions whose OID was resolved, including those whose node kept another name.
      FL.FTree.FModules[FIndex].Definitions = placed;
    }

   private:
    // These codes serve both FTypeState and FState; 0 means not looked at yet.
    static constexpr uint8_t Resolving = 1;
    static constexpr uint8_t Resolved = 2;
    static constexpr uint8_t Failed = 3;   // and told
    static constexpr uint8_t Missing = 4;  // it needs a name from a module not loaded

    void Import() {
      for (const TMibParsedImport& import : FM.Imports) {
        const auto found = FL.FByName.find(import.Module);
        if (found == FL.FByName.end() || FL.FEntries[found->second].Failed) {
          FL.Error(FFile, import.Line,
                   "IMPORTS from " + import.Module +
                       (found == FL.FByName.end() ? ": no such module found" : ", which failed to load"));
          // The names are still recorded, as Missing, so that their uses are left out quietly and
          // not reported one by one.
          for (const std::string& name : import.Names) FImported[name] = TSymbol{};
          continue;
        }
        const TEntry& target = FL.FEntries[found->second];
        std::string missing;
        for (const std::string& name : import.Names) {
          const auto symbol = target.Exports.find(name);
          if (symbol != target.Exports.end()) {
            // The copied symbol can itself be Missing, if the definition failed in its own module;
            // what depends on it here is then left out too.
            FImported[name] = symbol->second;
            continue;
          }
          // Imported from the wrong module: taken from the one that has it, with a warning.
          const auto elsewhere = FL.FGlobal.find(name);
          if (elsewhere != FL.FGlobal.end()) {
            FImported[name] = elsewhere->second;
            FL.Warn(FFile, import.Line,
                    name + " is not in " + import.Module + "; the one in " +
                        FL.FTree.FModules[elsewhere->second.Module].Name + " is used");
            continue;
          }
          FImported[name] = TSymbol{};
          missing += (missing.empty() ? "" : ", ") + name;
        }
        if (!missing.empty()) FL.Error(FFile, import.Line, "IMPORTS from " + import.Module + ": not there: " + missing);
      }
    }

    // A name not defined here nor imported: taken from any module loaded, with a warning, as
    // SMIv1 modules often forget an import.
    const TSymbol* Unimported(const std::string& name, uint32_t line) {
      // FGlobal grows as modules export, so this finds only names of modules linked before this
      // one.
      const auto found = FL.FGlobal.find(name);
      if (found == FL.FGlobal.end()) return nullptr;
      if (FWarned.insert(name).second)
        FL.Warn(FFile, line,
                name + " is not imported; the one in " + FL.FTree.FModules[found->second.Module].Name + " is used");
      return &found->second;
    }

    std::shared_ptr<const TMibSyntax> TypeByName(const std::string& name, uint32_t line, size_t depth) {
      // The module's own types win over imported ones, then come the SMI's types, and last what
      // other modules exported. An imported name that turns out to be a value or a macro falls
      // through to these later steps.
      if (const auto own = FOwnTypes.find(name); own != FOwnTypes.end()) return OwnType(own->second, depth);
      if (const auto imported = FImported.find(name); imported != FImported.end()) {
        if (imported->second.Kind == TSymbol::TKind::Type) return imported->second.Syntax;
        if (imported->second.Kind == TSymbol::TKind::Missing) return UnknownType(name);
      }
      if (std::shared_ptr<const TMibSyntax> known = WellKnownType(name)) return known;
      if (const TSymbol* symbol = Unimported(name, line); symbol && symbol->Kind == TSymbol::TKind::Type)
        return symbol->Syntax;
      if (FWarned.insert(name).second) FL.Error(FFile, line, "type " + name + " is not defined or imported");
      return UnknownType(name);
    }

    std::shared_ptr<const TMibSyntax> TypeOf(const TMibTypeRef& ref, uint32_t line, size_t depth) {
      // Without a name the reference is one of the base types, and there is nothing to look up.
      if (ref.Name.empty()) {
        auto syntax = std::make_shared<TMibSyntax>();
        syntax->Base = ref.Base;
        syntax->Named = ref.Named;
        return syntax;
      }
      std::shared_ptr<const TMibSyntax> named = TypeByName(ref.Name, line, depth);
      if (!ref.HasNamed) return named;
      // The named syntax is shared by whatever else uses that type, so the new named values go
      // into a copy.
      auto refined = std::make_shared<TMibSyntax>(*named);
      refined->Named = ref.Named;
      return refined;
    }

    std::shared_ptr<const TMibSyntax> OwnType(size_t index, size_t depth) {
      const TMibParsedType& type = FM.Types[index];
      if (FTypeState[index] == Resolved) return FTypes[index];
      // The state catches a loop, and the depth, passed on through TypeOf() and TypeByName(),
      // bounds the recursion along a chain of types. For A defined as B and B as A, the second
      // visit to A returns an unknown type; B and then A are built upon it, and both end as
      // Resolved.
      if (FTypeState[index] == Resolving || depth >= FL.FLimits.MaxNesting) {
        FL.Error(FFile, type.Line, "type " + type.Name + " is defined in terms of itself");
        return UnknownType(type.Name);
      }
      FTypeState[index] = Resolving;
      // The copy inherits base, named values and display hint from the type it is defined by;
      // below, the name is replaced, and the hint only if this type brings its own.
      auto syntax = std::make_shared<TMibSyntax>(*TypeOf(type.Syntax, type.Line, depth + 1));
      syntax->TypeName = type.Name;
      if (!type.DisplayHint.empty()) syntax->DisplayHint = type.DisplayHint;
      FTypes[index] = std::move(syntax);
      FTypeState[index] = Resolved;
      return FTypes[index];
    }

    // The node of definition `first`, and of every definition its OID needs, without recursion.
    void Resolve(size_t first) {
      // Also covers definitions that an earlier call resolved on its way to another one.
      if (FState[first] != 0) return;
      std::vector<size_t> stack{first};
      FState[first] = Resolving;
      while (!stack.empty()) {
        const size_t i = stack.back();
        const TMibParsedDefinition& definition = FM.Definitions[i];
        const std::string& base = definition.Oid.Base;
        uint32_t parent = 0;
        uint8_t outcome = Resolved;
        // An OID with no base name starts at node 0, the root.
        if (!base.empty()) {
          if (const auto own = FOwnValues.find(base); own != FOwnValues.end()) {
            const size_t j = own->second;
            // Definition i stays on the stack and is looked at again once j is done. For c under b
            // under a, the stack grows to c, b, a and is then worked off from a back to c.
            if (FState[j] == 0) {
              FState[j] = Resolving;
              stack.push_back(j);
              continue;
            }
            // The base is still on the stack, so the OIDs form a loop. With a under b and b under
            // a, starting from a, b fails with the message and a then takes over the failure
            // without a second one.
            if (FState[j] == Resolving) {
              FL.Error(FFile, definition.Line, definition.Name + ": its OID is defined in terms of itself");
              outcome = Failed;
            } else if (FState[j] == Resolved) {
              parent = FNodes[j];
            } else {
              outcome = FState[j];  // told already, or counted
            }
          } else {
            outcome = ParentByName(definition, parent);
          }
        }
        stack.pop_back();
        // Walk() moves parent from the base's node to the definition's own, which is what FNodes
        // keeps. That entry means something only where the state is Resolved.
        if (outcome == Resolved && !Walk(definition, parent)) outcome = Failed;
        if (outcome == Missing) ++FLeftOut;
        FState[i] = outcome;
        FNodes[i] = parent;
      }
    }

    // Returns a state code for the definition and sets parent only with Resolved. The module's own
    // names were tried by the caller.
    uint8_t ParentByName(const TMibParsedDefinition& definition, uint32_t& parent) {
      const std::string& base = definition.Oid.Base;
      const TSymbol* symbol = nullptr;
      if (const auto imported = FImported.find(base); imported != FImported.end()) symbol = &imported->second;
      if (!symbol) {
        // An import goes before a root name, and a root name before other modules, so "iso" needs
        // no import and gives no warning.
        const auto root = std::find(RootNames.begin(), RootNames.end(), base);
        if (root != RootNames.end()) {
          parent = FL.FTree.ChildIfAny(0, static_cast<uint32_t>((root - RootNames.begin()) % 3));
          return Resolved;
        }
        symbol = Unimported(base, definition.Line);
      }
      if (symbol && symbol->Kind == TSymbol::TKind::Value) {
        parent = symbol->Node;
        return Resolved;
      }
      // The failed import has its own message already; the caller only counts the definition in
      // FLeftOut. A type or macro of this name, by contrast, ends in the error below.
      if (symbol && symbol->Kind == TSymbol::TKind::Missing) return Missing;
      FL.Error(FFile, definition.Line, definition.Name + ": " + base + " is not defined or imported");
      return Failed;
    }

    // Down from `node` along the definition's arcs.
    bool Walk(const TMibParsedDefinition& definition, uint32_t& node) {
      // Checked before the first arc is followed, so a refused OID asks the tree for no node. With
      // a limit of 128, a base at depth 126 can take two arcs but not three.
      if (FL.FTree.FNodes[node].Depth + definition.Oid.Arcs.size() > FL.FLimits.MaxOidLength) {
        FL.Error(FFile, definition.Line,
                 definition.Name + ": OID longer than " + std::to_string(FL.FLimits.MaxOidLength) + " arcs");
        return false;
      }
      for (const uint32_t arc : definition.Oid.Arcs) node = FL.FTree.Child(node, arc);
      // Happens with neither a base name nor arcs: the root itself cannot be defined.
      if (node == 0) {
        FL.Error(FFile, definition.Line, definition.Name + ": an OID needs at least one arc");
        return false;
      }
      return true;
    }

    void Place(const TMibParsedDefinition& definition, uint32_t index) {
      TMibTree& tree = FL.FTree;
      // The reference holds to the end of the method, because only the lists of objects and
      // notifications grow here, not FNodes.
      TMibNode& node = tree.FNodes[index];
      // A file's definition takes over from a built-in one of the same name, and a macro's from a
      // plain OBJECT IDENTIFIER; a vendor's other name for a standard node never renames it.
      const bool builtInThere = node.Module != TMibNode::NoModule && tree.FModules[node.Module].File.empty();
      const bool sameName = node.Name == definition.Name;
      const bool richer = node.Kind == TMibKind::Node && definition.Kind != TMibKind::Node;
      // An unnamed node takes the first definition that comes. After that, a file's sysDescr
      // replaces the built-in sysDescr, and an OBJECT-TYPE replaces a plain identifier from a file
      // even under another name. A node named by a built-in module keeps its name against a
      // different one, and otherwise the first definition stays.
      if (node.Name.empty() ||
          (node.Module != TMibNode::NoModule &&
           ((sameName && ((builtInThere && !FEntry.BuiltIn) || richer)) || (!builtInThere && richer)))) {
        node.Name = definition.Name;
        node.Kind = definition.Kind;
        node.Module = FIndex;
        // Detail is an index into FObjects or FNotifications, depending on Kind, and -1 for the
        // other kinds. Both lists are only appended to, so indexes given out earlier stay valid.
        node.Detail = -1;
        if (definition.Kind == TMibKind::ObjectType) {
          node.Detail = static_cast<int32_t>(tree.FObjects.size());
          std::shared_ptr<const TMibSyntax> syntax =
              definition.HasSyntax ? TypeOf(definition.Syntax, definition.Line, 0) : UnknownType("");
          tree.FObjects.push_back({std::move(syntax), definition.Units, definition.Index, definition.Augments});
        } else if (definition.Kind == TMibKind::Notification || definition.Kind == TMibKind::Trap) {
          node.Detail = static_cast<int32_t>(tree.FNotifications.size());
          tree.FNotifications.push_back({definition.Objects});
        }
      }
      // Names are entered even if the node kept another one, so an alias still leads to its node.
      // The plain name belongs to the first module that brings it; the form "MODULE::name" tells
      // modules with equal names apart.
      tree.FNames.try_emplace(definition.Name, index);
      tree.FNames.try_emplace(FM.Name + "::" + definition.Name, index);
    }

    void Export() {
      for (size_t i = 0; i < FM.Definitions.size(); ++i) {
        TSymbol symbol;
        // An unresolved definition is exported as Missing, so that importers find it and do not
        // report it as "not there".
        if (FState[i] == Resolved) symbol = {TSymbol::TKind::Value, FNodes[i], nullptr, FIndex};
        Add(FM.Definitions[i].Name, symbol);
      }
      for (size_t i = 0; i < FM.Types.size(); ++i) Add(FM.Types[i].Name, {TSymbol::TKind::Type, 0, FTypes[i], FIndex});
      for (const std::string& macro : FM.Macros) Add(macro, {TSymbol::TKind::Macro, 0, nullptr, FIndex});
    }

    void Add(const std::string& name, const TSymbol& symbol) {
      FEntry.Exports.try_emplace(name, symbol);
      // Missing names stay out of FGlobal; otherwise they would block a good definition of the
      // same name from a module linked later.
      if (symbol.Kind != TSymbol::TKind::Missing) FL.FGlobal.try_emplace(name, symbol);
    }

    TMibLinker& FL;
    TEntry& FEntry;
    const TMibParsedModule& FM;
    uint32_t FIndex;
    // Bound to a member of FM, so it must stay declared after it: members are initialized in order
    // of declaration.
    const std::string& FFile;
    std::unordered_map<std::string, TSymbol> FImported;
    std::unordered_map<std::string, size_t> FOwnTypes;
    std::unordered_map<std::string, size_t> FOwnValues;
    std::vector<std::shared_ptr<const TMibSyntax>> FTypes;
    std::vector<uint8_t> FTypeState;
    std::vector<uint32_t> FNodes;
    std::vector<uint8_t> FState;
    // Names already reported in this module, shared by Unimported() and TypeByName(), so that a
    // name used often gives one message.
    std::unordered_set<std::string> FWarned;
    size_t FLeftOut = 0;
  };

  void LinkModule(TEntry& entry) {
    // Taken before the push_back, so it is the position of the new record. The empty file name
    // given to a built-in module is what Place() later recognizes it by.
    const auto index = static_cast<uint32_t>(FTree.FModules.size());
    FTree.FModules.push_back(
        {entry.Module->Name, entry.BuiltIn ? std::string() : entry.Module->File, entry.Module->Line, 0});
    TModuleLink(*this, entry, index).Run();
  }

  const TMibLimits& FLimits;
  TMibTree& FTree;
  // Complete before ordering starts. It must not grow after that, as TModuleLink and Order() hold
  // references into it.
  std::vector<TEntry> FEntries;
  std::unordered_map<std::string, size_t> FByName;
  std::unordered_map<std::string, TSymbol> FGlobal;  // every module's names, the first loaded winning
};

TMibLoader::TMibLoader(const TMibLimits& Limits) : FLimits(Limits) {}

void TMibLoader::AddFolder(const std::filesystem::path& Folder) {
  std::error_code error;
  std::filesystem::directory_iterator it(Folder, error);
  if (error) {
    FMessages.push_back({PathText(Folder), 0, "folder not read: " + error.message(), true});
    return;
  }
  std::vector<std::filesystem::path> files;
  // On an error increment() turns the iterator into the end one, so the loop stops; the files
  // found until then are still read.
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::filesystem::path& path = it->path();
    std::error_code kind;
    // Names starting with a dot and anything but regular files are passed over, so subfolders are
    // not entered. If the kind cannot be told, the entry is skipped too.
    if (path.filename().u8string().starts_with(u8".") || !it->is_regular_file(kind)) continue;
    files.push_back(path);
  }
  if (error) FMessages.push_back({PathText(Folder), 0, "folder not read to its end: " + error.message(), true});
  // Directories are listed in no set order. As the first of two modules with one name wins,
  // sorting keeps the result the same from run to run.
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) AddFile(file);
}

void TMibLoader::AddFile(const std::filesystem::path& File) {
  const std::string name = PathText(File);
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(File, error);
  if (error) {
    FMessages.push_back({name, 0, "not read: " + error.message()});
    return;
  }
  // Compared before the buffer is allocated, so that a huge file costs no memory.
  if (size > FLimits.MaxFileSize) {
    FMessages.push_back({name, 0, "larger than " + std::to_string(FLimits.MaxFileSize) + " bytes; not read"});
    return;
  }
  std::ifstream in(File, std::ios::binary);
  std::string text(static_cast<size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file that shrank since its size was taken ends early with eof set, and what was read is
  // kept, cut to length below. A file that did not open fails without eof and is reported.
  if (!in && !in.eof()) {
    FMessages.push_back({name, 0, "not read"});
    return;
  }
  text.resize(static_cast<size_t>(in.gcount()));
  AddText(name, text);
}

void TMibLoader::AddText(const std::string& File, std::string_view Text) {
  // Checked here as well, since text can come in without passing through AddFile().
  if (Text.size() > FLimits.MaxFileSize) {
    FMessages.push_back({File, 0, "larger than " + std::to_string(FLimits.MaxFileSize) + " bytes; not read"});
    return;
  }
  if (FModules.size() >= FLimits.MaxModules) {
    FMessages.push_back(
        {File, 0, "not read: the limit of " + std::to_string(FLimits.MaxModules) + " modules is reached"});
    return;
  }
  TMibLimits limits = FLimits;
  // The parser may add only what is left of the limit: with 98 of 100 modules read, two more. The
  // check above keeps the subtraction from wrapping around.
  limits.MaxModules = FLimits.MaxModules - FModules.size();
  TMibParseResult result = ParseMibText(File, Text, limits);
  for (TMibParsedModule& module : result.Modules) FModules.push_back(std::move(module));
  for (TMibMessage& message : result.Messages) FMessages.push_back(std::move(message));
}

TMibTree TMibLoader::Load() const {
  TMibTree tree;
  // The linker only reads FModules and keeps pointers into it just for this call, so more files
  // can be added afterwards and Load() called again for a new tree.
  TMibLinker(FLimits, tree).Link(FModules, BuiltinMibModules(), FMessages);
  return tree;
}

TMibTree LoadMibFolders(const std::vector<std::filesystem::path>& Folders, const TMibLimits& Limits) {
  TMibLoader loader(Limits);
  // The order of the folders counts: where two of them hold a module of the same name, the one
  // from the earlier folder is used.
  for (const std::filesystem::path& folder : Folders) loader.AddFolder(folder);
  return loader.Load();
}
