"""Each recorded run of a learner's program and, row by row, the object its
operation works on, the statement and the rule of its reason, as the kinds'
tests check them (test_kinds.py)."""

# run: [(row, the name of the object its operation works on, the statement,
#        the rule of its reason)]
ROWS = {
    "unusual-places": [
        (0, "Vehicle part of drive's `car`", "void drive() { Car car; }", "virtual-base-built"),
        (1, "drive's `car`", "void drive() { Car car; }", "whole-built"),
        (2, "drive's `car`", "void drive() { Car car; }", "end-of-block"),
        (3, "Vehicle part of drive's `car`", "void drive() { Car car; }",
         "virtual-base-destroyed"),
        (4, "the `Wheel` made in place's `buffer`", "Wheel* placed = new (buffer) Wheel;",
         "placement-built"),
        (5, "the `Wheel` made in place's `buffer`", "placed->~Wheel();", "explicitly-destroyed"),
        (23, "the capture of `spare` in capture's `roll`",
         "auto roll = [spare]() { std::cout << \"rolling\\n\"; };", "capture-built"),
        (25, "the capture of `spare` in capture's `roll`", "}", "capture-destroyed"),
        (26, "capture's `spare`", "}", "end-of-block"),
    ],
    "operations": [
        (2, "assign's `a`", "a = b;", "copy-assigned"),
        (3, "assign's `a`", "a = std::move(b);", "move-assigned"),
        (10, "noon's `clock`", "void noon() { Clock clock; }", "delegation-target"),
        (11, "noon's `clock`", "void noon() { Clock clock; }", "delegating-body"),
        (12, "noon's `clock`", "void noon() { Clock clock; }", "end-of-block"),
        (13, "element 0 of grow's `notes` in its 1st storage", "notes.emplace_back(5);",
         "element-built"),
        (15, "element 0 of grow's `notes` in its 2nd storage", "notes.emplace_back(6);",
         "reallocated"),
        (16, "element 0 of grow's `notes` in its 1st storage", "notes.emplace_back(6);",
         "reallocation-destroyed"),
        (17, "element 0 of grow's `notes` in its 2nd storage", "}",
         "element-destroyed"),
        (25, "the `Note` in maybe's `held`", "held = Note(11);", "move-assigned"),
        (19, "the `Note` in either's `v`", "std::variant<Note, int> v(std::in_place_index<0>, 7);",
         "variant-built"),
        (20, "the `Note` in either's `v`", "v = 8;", "variant-assign-destroyed"),
        (21, "the `Note` in either's `v`", "v.emplace<Note>(9);", "variant-emplaced"),
        (22, "the `Note` in either's `v`", "}", "variant-destroyed"),
        (23, "the `Note` in maybe's `held`", "held.emplace(10);", "optional-emplaced"),
        (27, "the `Note` in maybe's `held`", "held.reset();", "optional-reset"),
        (29, "the `Note` in replace's `kind`", "kind.emplace<Note>(13);",
         "variant-emplace-destroyed"),
        (31, "the `Note` in replace's `spare`", "std::optional<Note> spare(std::in_place, 14);",
         "optional-built"),
        (32, "the `Note` in replace's `spare`", "spare.emplace(15);", "optional-emplace-destroyed"),
        (34, "the `Note` in replace's `spare`", "spare = std::nullopt;",
         "optional-assign-destroyed"),
        (38, "ring's `high`", "high = low;", "copy-assigned"),
        (39, "ring's `high`", "high = std::move(low);", "move-assigned"),
    ],
    "throwing": [
        (1, "the exception object `Alarm`", "throw local;", "copied"),
        (2, "ring's `local`", "throw local;", "unwound"),
        (3, "main's `caught`", "} catch (Alarm caught) {", "handler-parameter-built"),
        (5, "main's `caught`", "}", "end-of-block"),
        (6, "the exception object `Alarm`", "}", "exception-object-destroyed"),
        (7, "lamp's `lamp`", "Lamp lamp;", "delegation-target"),
        (8, "lamp's `lamp`", "Lamp lamp;", "delegating-body"),
        (9, "lamp's `lamp`", "Lamp lamp;", "delegating-unwound"),
        (13, "the `Cup` that `std::swap` makes", "std::swap(one, two);", "moved"),
        (14, "cups's `one`", "std::swap(one, two);", "move-assigned"),
        (16, "the `Cup` that `std::swap` makes", "std::swap(one, two);", "library-destroyed"),
    ],
    "workshop": [
        (0, "bind's `left`", "Pair makePair() { return Pair{Wheel(1), Wheel(2)}; }",
         "aggregate-member-built"),
        (1, "bind's `right`", "Pair makePair() { return Pair{Wheel(1), Wheel(2)}; }",
         "aggregate-member-built"),
        (4, "bind's `left`", "}", "part-destroyed"),
        (5, "element 0 of makeList's `list`",
         "list.emplace_back(3);", "element-built"),
        (10, "element 1 of the range of loop's `for` on line 39",
         "}", "element-destroyed"),
        (13, "element 0 of `spares` of garage's `garage`", "garage.spares.emplace_back(5);",
         "element-built"),
        (19, "element 1 of `spares` of garage's `garage`", "}", "element-destroyed"),
        (20, "element 0 of the array made by `new[]` in rack", "Wheel* row = new Wheel[2]{7, 8};",
         "array-element-built"),
        (21, "element 1 of the array made by `new[]` in rack", "Wheel* row = new Wheel[2]{7, 8};",
         "array-element-built"),
        (23, "element 1 of the array made by `new[]` in rack", "delete[] row;", "array-deleted"),
        (24, "element 0 of the array made by `new[]` in rack", "delete[] row;", "array-deleted"),
        (25, "Wheel part of hall's `door`", "void hall() { Door door; }", "virtual-base-built"),
        (30, "Wheel part of hall's `door`", "void hall() { Door door; }",
         "virtual-base-destroyed"),
        (31, "the capture of `kept` in show's `look`",
         "auto look = [kept = Wheel(12)]() { std::cout << \"looking at \" << kept.size << "
         "\"\\n\"; };",
         "capture-built"),
        (34, "pairs's `near`", "auto [near, far] = std::pair<Bolt, Bolt>();",
         "binding-element-built"),
        (38, "pairs's `near`", "}", "binding-element-destroyed"),
        (42, "main's `kept`", "}", "end-of-block"),
    ],
    "owners": [
        (2, "the `Lamp` that share's `second` owns", "}", "shared-owned-destroyed"),
        (4, "the target of call's `add`", "std::function<int(int)> add = byOne;", "copied"),
        (5, "the target of call's `add` until this row", "add = nullptr;",
         "function-target-destroyed"),
        (8, "heap `Step` #1", "line.emplace_back(2);", "element-built"),
        (9, "heap `Step` #1", "line.pop_front();", "element-destroyed"),
        (11, "element 0 of keep's `kept`", "kept.insert(three);", "copied"),
        (14, "temporary `Step` #1", "std::cout << \"twice \" << twice(4) << \"\\n\";",
         "temporary-destroyed"),
        (19, "heap `Lamp` #2", "void many() { auto lamps = std::make_unique<Lamp[]>(2); }",
         "owned-destroyed"),
        (20, "the `Lamp` that many's `lamps` owns",
         "void many() { auto lamps = std::make_unique<Lamp[]>(2); }", "owned-destroyed"),
        (23, "the capture of `one` in copies's `again`", "auto again = show;", "copied"),
        (24, "the capture of `one` in copies's `again`", "}", "capture-destroyed"),
        (32, "the `Chip` in anything's `box`", "box = Chip(21);", "any-assign-destroyed"),
        (36, "the `Chip` in anything's `box`", "box.reset();", "any-reset"),
        (37, "the `Chip` in anything's `box`", "box.emplace<Chip>(22);", "any-emplaced"),
        (38, "the `Chip` in anything's `box`", "}", "any-destroyed"),
    ],
    "extended": [
        (0, "temporary `Seed` #1", "const int& weight = Seed(1).weight;", "temporary-built"),
        (1, "temporary `Seed` #2", "Basket basket{Seed(2), 3};", "temporary-built"),
        (3, "Root part of main's `plant`", "Plant plant{{}, Seed(4)};", "aggregate-member-built"),
        (7, "Pot part of the `Vase` that breakage's `pot` points to", "delete pot;",
         "part-destroyed-without-whole"),
        (11, "the `Seed` that letGo's `loose` points to", "delete loose;", "heap-destroyed"),
        (15, "main's `left`", "left = right;", "copy-assigned"),
        (22, "temporary `Seed` #2", "}", "bound-temporary-destroyed"),
        (23, "temporary `Seed` #1", "}", "bound-temporary-destroyed"),
    ],
    "shifts": [
        (1, "element 0 of wall's `bricks` in its 2nd storage", "bricks.reserve(4);", "reallocated"),
        (2, "element 0 of wall's `bricks` in its 1st storage", "bricks.reserve(4);",
         "reallocation-destroyed"),
        (4, "element 1 of wall's `bricks` in its 2nd storage",
         "bricks.insert(bricks.begin(), Brick(0));", "moved"),
        (7, "element 0 of wall's `bricks` in its 2nd storage", "bricks.erase(bricks.begin());",
         "move-assigned"),
        (8, "element 1 of wall's `bricks` in its 2nd storage", "bricks.erase(bricks.begin());",
         "element-destroyed"),
        (12, "`brick` of main's `kiln`", "Kiln kiln;", "unfinished-part-destroyed"),
        (13, "main's `kiln`", "Kiln kiln;", "try-block-handler"),
        (16, "heap `Mould` #1", "Mould* mould = new Mould;", "heap-built"),
        (21, "main's static `kept`", "std::exit(0);", "static-destroyed"),
    ],
    "teardown": [
        (2, "main's `drive`", "Gate drive(5);", "delegating-unwound"),
        # The destructor that the delegating constructor's exception runs
        # destroys the parts, whether or not it writes.
        (3, "`top` of main's `drive`", "Gate drive(5);", "part-destroyed"),
        (7, "`pin` of main's `latch`", "Latch latch(true);", "part-destroyed"),
        (11, "the `Gate` that main's `loose` points to", "delete loose;", "heap-destroyed"),
        (12, "`top` of the `Gate` that main's `loose` points to", "delete loose;",
         "part-destroyed"),
        # Deleted by the destructor of what the statement deletes.
        (14, "heap `Hinge` #1", "delete shed;", "heap-destroyed"),
        # A handler's parameter is copied from the exception object, and its
        # member from the exception object's, by its copy constructor.
        (17, "`bell` of main's `heard`", "} catch (Alarm heard) {", "copied"),
        (18, "main's `heard`", "} catch (Alarm heard) {", "handler-parameter-built"),
    ],
    "initialisers": [
        (0, "temporary `Tile` #1", "std::vector<Tile> row{Tile(1), Tile(2)};",
         "list-element-built"),
        (2, "element 0 of floor's `row`", "std::vector<Tile> row{Tile(1), Tile(2)};",
         "list-copied"),
        (4, "temporary `Tile` #2", "std::vector<Tile> row{Tile(1), Tile(2)};",
         "list-element-destroyed"),
        (8, "temporary `Tile` #3", "std::vector<Tile> edge{corner};", "copied"),
        (9, "element 0 of floor's `edge`", "std::vector<Tile> edge{corner};", "list-copied"),
        (10, "temporary `Tile` #3", "std::vector<Tile> edge{corner};", "list-element-destroyed"),
        (16, "element 0 of the range of inspect's `for` on line 30",
         "for (const Tile& each : {Tile(4), Tile(5)}) {", "list-element-built"),
        (21, "element 0 of the range of inspect's `for` on line 30",
         "for (const Tile& each : {Tile(4), Tile(5)}) {", "list-element-destroyed"),
        (22, "glaze's parameter `tile`", "Tile cut(int mark) { return Tile(mark); }",
         "returned-built"),
        (23, "fire's `done`", "Tile glaze(Tile tile) { return tile; }", "moved"),
        (25, "fire's `fresh`", "Tile fresh = Tile(7);", "whole-built"),
        (30, "crack's `shard`", "throw;", "unwound"),
        (33, "wash's `clean`", "Tile rinse(Tile tile) { return std::move(tile); }", "moved"),
    ],
    "keepers": [
        (3, "the `Lamp` that giveAway's `handed` points to", "delete handed;", "heap-destroyed"),
        (6, "the 1st `Lamp` that replace's `hall` owned until this row",
         "hall.reset(new Lamp(75));", "owned-destroyed"),
        (10, "the `Lamp` that replace's `porch` owned until this row", "porch = std::move(hall);",
         "owned-destroyed"),
        (12, "the `Lamp` that replace's `porch` owns", "}", "owned-destroyed"),
        (13, "the `Lamp` that main's `shed` owns",
         "std::unique_ptr<Lamp, decltype(recycle)> shed(new Lamp(25), recycle);", "heap-built"),
        (15, "the `Lamp` that main's `shed` owns", "delete old;", "heap-destroyed"),
        (19, "the `Horse` that adopt's `stable` owns",
         "std::unique_ptr<Animal> stable = std::make_unique<Horse>(2);", "heap-built"),
        (21, "the `Horse` that adopt's `stable` owns", "}", "owned-destroyed"),
        (24, "element 0 of main's `labelled`", "std::tuple<Lamp, int> labelled(Lamp(5), 1);",
         "moved"),
        (33, "`second` of main's `twins`", "}", "pair-destroyed"),
        (34, "`first` of main's `twins`", "}", "pair-destroyed"),
        (35, "element 0 of main's `labelled`", "}", "tuple-destroyed"),
        (37, "element 1 of main's `string` in its 2nd storage", "string.push_back(string[0]);",
         "copied"),
        (38, "element 0 of main's `string` in its 2nd storage", "string.push_back(string[0]);",
         "reallocated"),
        (39, "element 0 of main's `string` in its 1st storage", "string.push_back(string[0]);",
         "reallocation-destroyed"),
    ],
    "together": [
        (0, "the 1st `Lamp` made in rack's `slots`", "Lamp* low = new (slots) Lamp(10);",
         "placement-built"),
        (3, "the 2nd `Lamp` made in rack's `slots`", "high->~Lamp();", "explicitly-destroyed"),
        (4, "the 1st `Lamp` made in rack's `slots`", "low->~Lamp();", "explicitly-destroyed"),
        (14, "shop's `first`", "}", "end-of-block"),
        (18, "the `Lamp` that lend's `back` owns", "}", "owned-destroyed"),
    ],
    "pantry": [
        # The pair that a map's braced list holds is built by the library's
        # constructor, whose call g++ puts on main's closing brace: the moved
        # temporary is the map's statement's, and dies in it.
        (1, "temporary `Jar` #2", "std::map<int, Jar> pantry{{1, Jar(1)}};", "moved"),
        (3, "temporary `Jar` #2", "std::map<int, Jar> pantry{{1, Jar(1)}};",
         "temporary-destroyed"),
        (11, "temporary `Jar` #3", "for (const Jar& jar : {Jar(2), Jar(3)}) "
         "std::cout << \"checking \" << jar.lid << \"\\n\";", "temporary-destroyed"),
        (13, "the exception object `Jar`", "throw broken;", "moved"),
    ],
    "wardrobe": [
        (1, "the `Coat` in main's `hook`", "hook = blue;", "copied"),
        (2, "the `Coat` in main's `hook`", "hook = blue;", "copy-assigned"),
        (4, "the `Coat` in main's `peg`", "peg = blue;", "copied"),
        (11, "`top` of main's `shed`", "shed = hall;", "copy-assigned"),
        (14, "`low` of main's `shed`", "shed = std::move(hall);", "copy-assigned"),
    ],
    "desk": [
        # A structured binding's own variable copied from an lvalue: its
        # members are what the declared names name, and it ends with its block.
        (2, "bind's `first`", "auto [first, second] = desk;", "copied"),
        (3, "bind's `second`", "auto [first, second] = desk;", "copied"),
        (5, "bind's `second`", "}", "part-destroyed"),
        # Built in the function whose result becomes the range, before the
        # range is bound: not yet the range's.
        (9, "the `Lamp` that `std::vector::emplace_back` makes", "lamps.emplace_back(25);",
         "element-built"),
        # A return out of the loop's block leaves both blocks; the caller's
        # call of the same function then leaves its block at the `}`.
        (14, "find's `room` in its 2nd call", "if (depth == 1 && i == 1) return i;",
         "end-of-block"),
        (15, "find's `room` in its 1st call", "}", "end-of-block"),
        (17, "find's `room` in its 1st call", "}", "end-of-block"),
        (21, "wire's `row[1]`", "Lamp row[3] = {Lamp(7), Lamp(8), Lamp(0)};",
         "array-element-unwound"),
        (22, "wire's `row[0]`", "Lamp row[3] = {Lamp(7), Lamp(8), Lamp(0)};",
         "array-element-unwound"),
    ],
    "cracks": [
        # An array member's element throws: the unwinding destroys the built
        # element, then the member before the array; no handler writes on.
        (2, "`row[0]` of main's `floor`", "Floor floor;", "array-element-unwound"),
        (3, "`edge` of main's `floor`", "Floor floor;", "unfinished-part-destroyed"),
        (6, "main's `bad`", "Plug bad(9);", "delegation-target"),
        (7, "main's `bad`", "Plug bad(9);", "delegating-unwound"),
        # A new-expression's array whose third element throws: the built
        # elements die by the new-expression itself, no delete[] or owner.
        (12, "element 1 of the array made by `new[]` in main",
         "Tile* run = new Tile[3]{Tile(5), Tile(6), Tile(3)};", "array-new-unwound"),
        (13, "element 0 of the array made by `new[]` in main",
         "Tile* run = new Tile[3]{Tile(5), Tile(6), Tile(3)};", "array-new-unwound"),
        (16, "the `Socket` made in main's `wall`", "fitted->~Socket();", "explicitly-destroyed"),
        (17, "Tile part of the `Socket` made in main's `wall`", "fitted->~Socket();",
         "part-destroyed"),
        # A recursive function's static local is one object, of no call.
        (20, "climb's `step` in its 2nd call", "Tile step(depth + 20);", "whole-built"),
        (24, "climb's static `top`",
         "~Tile() { std::cout << \"Tile \" << n << \" lifted\\n\"; }", "static-destroyed"),
    ],
    "paints": [
        # A vector's elements are variants: the variant's own functions make
        # and end the value it holds, not the vector.
        (5, "the `Red` in element 0 of main's `paints` in its 2nd storage",
         "paints.emplace_back(Blue(3));", "reallocated"),
        (9, "the `Red` in element 0 of main's `paints` in its 2nd storage",
         "paints[0] = Blue(4);", "variant-assign-destroyed"),
        (14, "the `Blue` in element 1 of main's `paints` in its 2nd storage", "}",
         "element-destroyed"),
    ],
    # A closure's class has no name the program wrote: it is called by its
    # lambda's line. What `reset`, a move-assignment or a std::function's
    # assignment destroys is no longer what its holder holds on that row: it
    # holds the new one.
    "closures": [
        (1, "the capture of `kept` in plant's `sprout`",
         "auto sprout = [kept = std::move(pip)]() { return kept.size; };", "capture-built"),
        (3, "the capture of `kept` in the target of main's `grown`", "return sprout;", "moved"),
        (8, "the capture of `bean` in the closure of the lambda on line 49 that main's `boxed` "
         "points to", "auto* boxed = new auto([bean]() { return bean.size; });",
         "capture-built"),
        (10, "the capture of `bean` in the closure of the lambda on line 49 that main's `boxed` "
         "points to", "delete boxed;", "capture-destroyed"),
        (19, "the target of main's `walk` until this row", "walk = run;",
         "function-target-destroyed"),
        (22, "the 1st `Seed` that swapSeeds's `pot` owned until this row",
         "pot.reset(new Seed(2));", "owned-destroyed"),
        (26, "the `Seed` that swapSeeds's `tray` owns", "}", "owned-destroyed"),
        (12, "the target of main's `walk`", "std::function<int()> walk = Pace(10);", "copied"),
        (15, "the target of main's `run`", "std::function<int()> run = Pace(20);", "copied"),
        (27, "the target of main's `run`", "}", "function-target-destroyed"),
        (28, "the target of main's `walk`", "}", "function-target-destroyed"),
        (30, "the capture of `kept` in the target of main's `grown`", "}", "capture-destroyed"),
    ],
    # The elements of a container that is a member are named by it, and by
    # the whole it is moved into once a move of the whole hands them on.
    "filing": [
        (0, "`second` of the element with key `3` of `cards` of main's `top`",
         "top.cards.emplace(3, 30);", "element-built"),
        (1, "element 0 of `loose` of main's `top`", "top.loose.emplace_back(40);",
         "element-built"),
        (4, "`second` of the element with key `3` of `cards` of main's `bottom`",
         "bottom.cards.erase(3);", "element-destroyed"),
        (6, "element 0 of `loose` of main's `bottom`", "}", "element-destroyed"),
    ],
    # Two elements of a map member, the second with a key that sorts first:
    # each is named by its key, which no later element changes; a
    # std::function's old target, which writes nothing as it ends, is named
    # as held until the row its part ends on, beside the new one.
    "ledger": [
        (0, "`second` of the element with key `2` of `entries` of main's `book`",
         "book.entries[2];", "element-built"),
        (1, "`second` of the element with key `1` of `entries` of main's `book`",
         "book.entries[1];", "element-built"),
        (8, "`stamp` of the target of main's `job` until this row", "job = Press();",
         "part-destroyed"),
        (11, "`stamp` of the target of main's `job`", "}", "part-destroyed"),
        (12, "`second` of the element with key `2` of `entries` of main's `book`", "}",
         "element-destroyed"),
        (13, "`second` of the element with key `1` of `entries` of main's `book`", "}",
         "element-destroyed"),
    ],
    # Two elements of one temporary array, alive at once, with two names.
    "bolts": [
        (0, "element 0 of the temporary array bound to the range of main's `for` on line 14",
         "for (const Bolt& bolt : Pair{Bolt(5), Bolt(6)}) {", "temporary-built"),
        (1, "element 1 of the temporary array bound to the range of main's `for` on line 14",
         "for (const Bolt& bolt : Pair{Bolt(5), Bolt(6)}) {", "temporary-built"),
        (4, "element 1 of the temporary array bound to the range of main's `for` on line 14",
         "for (const Bolt& bolt : Pair{Bolt(5), Bolt(6)}) {", "bound-temporary-destroyed"),
    ],
    # A vector that grows within the declaration of the object that holds
    # it, and again later, into storage where its first one was.
    "stockroom": [
        (2, "element 0 of `crates` of main's `store` in its 2nd storage", "Store store;",
         "reallocated"),
        (3, "element 0 of `crates` of main's `store` in its 1st storage", "Store store;",
         "reallocation-destroyed"),
        (5, "element 2 of `crates` of main's `store` in its 3rd storage",
         "store.crates.emplace_back(3);", "element-built"),
        (8, "element 1 of `crates` of main's `store` in its 3rd storage",
         "store.crates.emplace_back(3);", "reallocated"),
        (9, "element 1 of `crates` of main's `store` in its 2nd storage",
         "store.crates.emplace_back(3);", "reallocation-destroyed"),
        (13, "element 2 of `crates` of main's `store` in its 3rd storage", "}",
         "element-destroyed"),
    ],
    # A local vector of each of two calls, each with storages of its own.
    "refills": [
        (7, "element 0 of fill's `pack` in its 1st storage", "pack.emplace_back(first);",
         "element-built"),
        (8, "element 1 of fill's `pack` in its 2nd storage", "pack.emplace_back(first + 1);",
         "element-built"),
        (9, "element 0 of fill's `pack` in its 2nd storage", "pack.emplace_back(first + 1);",
         "reallocated"),
        (13, "element 1 of fill's `pack` in its 2nd storage", "}", "element-destroyed"),
    ],
    # An aggregate's member copied by its braced initializer, then by the
    # copy constructor of the aggregate copied whole.
    "tray": [
        (1, "`left` of main's `tray`", "Tray tray = {first};", "copied"),
        (2, "`right` of main's `tray`", "Tray tray = {first};", "aggregate-member-built"),
        (3, "`left` of main's `again`", "Tray again = tray;", "copied"),
    ],
    # Elements of containers whose places among the others change while
    # they live, or that another container takes over: a map's are named
    # by their keys; a deque's, a set's or a list's new element, seen there
    # only a row later, by what made it until then, unless its container
    # held no other.
    "counters": [
        (0, "element 0 of queue's `waiting`", "waiting.emplace_back(1);", "element-built"),
        (1, "element 0 of queue's `waiting`", "waiting.emplace_front(2);", "element-built"),
        (2, "element 1 of queue's `waiting`", "waiting.pop_back();", "element-destroyed"),
        (4, "element 0 of sorted's `seen`", "seen.emplace(8);", "element-built"),
        (5, "the `Ticket` that `std::set::emplace` makes", "seen.emplace(4);", "element-built"),
        (6, "element 1 of sorted's `seen`", "}", "element-destroyed"),
        (7, "element 0 of sorted's `seen`", "}", "element-destroyed"),
        (12, "`second` of the element with key `2` of hashed's `desk`",
         "for (int i = 1; i <= 3; ++i) desk.emplace(i, Ticket(20 + i));", "copied"),
        (15, "`second` of the element with key `3` of hashed's `desk`",
         "for (int i = 1; i <= 3; ++i) desk.emplace(i, Ticket(20 + i));", "copied"),
        (17, "`second` of the element with key `2` of hashed's `desk`", "desk.erase(2);",
         "element-destroyed"),
        (19, "`second` of the element with key `\"bob\"` of hashed's `named`",
         "named.emplace(\"bob\", 32);", "element-built"),
        (22, "`second` of the element with key `1` of hashed's `desk`", "}", "element-destroyed"),
        # A list's splice and a map's extract and insert hand the node on;
        # `late` may hold what is spliced into it later.
        (24, "element 0 of spliced's `early`", "early.emplace_back(41);", "element-built"),
        (26, "the `Ticket` that `std::list::emplace_back` makes #2", "late.emplace_back(43);",
         "element-built"),
        (27, "element 0 of spliced's `early`", "early.clear();", "element-destroyed"),
        (30, "element 1 of spliced's `late`", "}", "element-destroyed"),
        (32, "`second` of the element with key `\"dog\"` of handed's `closed`",
         "closed.emplace(\"dog\", 52);", "element-built"),
        (35, "`second` of the element with key `\"cat\"` of handed's `closed`", "}",
         "element-destroyed"),
    ],
    # The values of the standard holders that are an array's elements.
    "racks": [
        (0, "the `Box` in shelves's `slots[1]`", "slots[1].emplace(2);", "optional-emplaced"),
        (2, "the `Box` in shelves's `slots[1]`", "slots[1].reset();", "optional-reset"),
        (3, "the `Box` in shelves's `slots[0]`", "}", "optional-destroyed"),
        (4, "element 0 of bins's `rows[1]`", "rows[1].emplace_back(3);", "element-built"),
        (5, "element 0 of bins's `rows[0]`", "rows[0].emplace_back(4);", "element-built"),
    ],
    # What a move that writes nothing hands to another smart pointer.
    "handoff": [
        (2, "show's parameter `shown`", "show(*hand);", "copied"),
        (5, "the `Token` that main's `hand` owns", "}", "owned-destroyed"),
    ],
    # A class the program never named, whose constructor and destructor
    # write nothing; the names of structured bindings that copy an array; a
    # whole's copy constructor that the compiler defines; a local returned
    # into a std::optional; arrays from a braced list; an early return; two
    # unnamed classes' objects at one place.
    "hooks": [
        (0, "`inner` of hang's `spare`", "} spare, other;", "part-built"),
        (2, "`inner` of hang's `spare`", "spare = other;", "copy-assigned"),
        (5, "`inner` of hang's `spare`", "}", "part-destroyed"),
        (8, "split's `first`", "auto [first, second] = rack.hooks;",
         "binding-array-element-built"),
        (12, "split's `far`", "const auto [near, far]{rack.hooks};",
         "binding-array-element-built"),
        (14, "split's `far`", "}", "binding-array-element-destroyed"),
        (17, "split's `first`", "}", "binding-array-element-destroyed"),
        (18, "`hooks[1]` of split's `rack`", "}", "part-destroyed"),
        (22, "`top` of stack's `copy`", "Tower copy = tower;", "copied"),
        (23, "element 0 of `spares` of stack's `copy`", "Tower copy = tower;", "copied"),
        (30, "the `Chime` in main's `cast_one`", "return fresh;", "moved"),
        (34, "pair's `two[1]`", "std::array<Chime, 2> two{Chime(8), Chime(9)};",
         "braced-array-element-built"),
        (35, "pair's `loose[0]`", "Chime loose[2]{Chime(10), Chime(11)};",
         "braced-array-element-built"),
        # A `return` in a plain `if` leaves the body before its closing brace;
        # the last statement falls through to it.
        (43, "pick's `kept`", "if (tone > 20) return 1;", "end-of-block"),
        (46, "pick's `kept`", "}", "end-of-block"),
        # Another unnamed class at the place of an earlier one, copied.
        (48, "`inner` of keep's `again`", "auto again = first;", "copied"),
        (51, "`inner` of keep's `first`", "}", "part-destroyed"),
    ],
    "lodgings": [
        # Made by placement new in a byte array member, from the constructor,
        # and ended by explicit destructor calls from the destructor.
        (1, "the 1st `Guest` made in main's `inn.beds`", "Inn inn;", "placement-built"),
        (2, "the 2nd `Guest` made in main's `inn.beds`", "Inn inn;", "placement-built"),
        (31, "the 2nd `Guest` made in main's `inn.beds`", "}", "explicitly-destroyed"),
        (32, "the 1st `Guest` made in main's `inn.beds`", "}", "explicitly-destroyed"),
        (33, "`keeper` of main's `inn`", "}", "part-destroyed"),
        # A base's vector member, growing as the base is built.
        (4, "element 0 of `rooms` of Wing part of main's `hotel` in its 1st storage",
         "Hotel hotel;", "element-built"),
        (6, "element 0 of `rooms` of Wing part of main's `hotel` in its 2nd storage",
         "Hotel hotel;", "reallocated"),
        (7, "element 0 of `rooms` of Wing part of main's `hotel` in its 1st storage",
         "Hotel hotel;", "reallocation-destroyed"),
        (30, "element 1 of `rooms` of Wing part of main's `hotel` in its 2nd storage", "}",
         "element-destroyed"),
        # A vector member growing in its whole's constructor: the old element
        # dies in the declaration's statement, not at the block's end, copied
        # by a constructor that writes nothing (Tent) or one that writes.
        (11, "element 0 of `tents` of main's `camp` in its 1st storage", "Camp camp;",
         "reallocation-destroyed"),
        (15, "element 0 of `rooms` of main's `wing` in its 1st storage", "Wing wing;",
         "reallocation-destroyed"),
        (27, "element 0 of `tents` of main's `camp` in its 2nd storage", "}",
         "element-destroyed"),
        # What a map's element owns: the element's smart pointer owns it, not the map.
        (17, "the `Guest` that `second` of the element with key `1` of main's `keys` owns",
         "keys.erase(1);",
         "owned-destroyed"),
        # Parts built by a constructor inherited from a base: no body of the
        # derived class's own runs after them.
        (19, "Guest part of main's `suite`", "Suite suite(31);", "part-built"),
        (20, "`butler` of main's `suite`", "Suite suite(31);", "part-built"),
        # A thread_local of the thread that `night` runs, destroyed as it ends.
        (21, "operator()'s thread_local `visitor`",
         "void operator()() const { thread_local Guest visitor(id); }", "thread-initialised"),
        (22, "operator()'s thread_local `visitor`",
         "~Guest() { std::cout << \"Guest \" << room << \" out\\n\"; }", "thread-destroyed"),
    ],
    "sharing": [
        # The last of its shared owners is a member; a weak_ptr owns nothing.
        (2, "the `Lamp` that share's `hall.light` owns", "}", "shared-owned-destroyed"),
        # A vector's own function destroys the element that was the last owner.
        (6, "the `Lamp` that element 0 of shelve's `shelf` owns", "shelf.clear();",
         "shared-owned-destroyed"),
        (10, "the `Lamp` that keep's `only` owns", "}", "owned-destroyed"),
        # An array of the program's own new-expression that a unique_ptr took.
        (13, "element 1 of the array made by `new[]` in strip #1", "bulbs.reset();",
         "owned-destroyed"),
        (17, "element 0 of the array made by `new[]` in strip #2", "}", "owned-destroyed"),
    ],
    "links": [
        (6, "the `Link` that main's `chain` owns", "}", "owned-destroyed"),
        # Owned by a member of a heap object, long after pair_up's `second` is gone.
        (7, "the `Link` that `after` of what main's `chain` owns owns", "}", "owned-destroyed"),
    ],
    # What something the program holds keeps for it: the value of an
    # optional or a variant member, a member of a member or of a container's
    # element; what a variant's assignment makes inside the library; a
    # vector's element after a swap or a move of its whole; the targets of
    # two std::functions swapped.
    "lockers": [
        # An optional member's value lives in the member, not as a temporary.
        (1, "the `Lens` in fit's `camera.fitted`", "camera.fitted = spare;", "copied"),
        (2, "the `Lens` in fit's `camera.fitted`", "camera.fitted = spare;", "copy-assigned"),
        (3, "the `Lens` in fit's `kit.body.fitted`", "kit.body.fitted.emplace(4);",
         "optional-emplaced"),
        (4, "the `Lens` in fit's `hook.hung`", "hook.hung = spare;", "copied"),
        (5, "the `Lens` in fit's `hook.hung`", "}", "variant-destroyed"),
        (6, "the `Lens` in fit's `kit.body.fitted`", "}", "optional-destroyed"),
        (7, "the `Lens` in fit's `camera.fitted`", "}", "optional-destroyed"),
        (9, "the `Lens` in `fitted` of element 0 of shelve's `shelf`",
         "shelf[0].fitted.emplace(8);", "optional-emplaced"),
        (10, "the `Lens` in `fitted` of element 0 of shelve's `shelf`", "}", "optional-destroyed"),
        # The copy that a variant's assignment makes first, inside the library.
        (13, "the `Strap` made within `std::variant::operator=`", "left = right;", "copied"),
        (15, "the `Strap` in hang's `left`", "left = right;", "moved"),
        (16, "the `Strap` made within `std::variant::operator=`", "left = right;",
             "library-destroyed"),
        # Named as the element of the vector the statement builds it into,
        # and by the vector that holds it after the swap.
        (19, "element 0 of `films` of trade's `mine`", "mine.films.emplace_back(24);",
         "element-built"),
        (20, "element 0 of `films` of trade's `mine`", "mine.films.front().wind();", "member-call"),
        (22, "element 0 of `films` of trade's `yours`", "}", "element-destroyed"),
        # Seen in no vector before its whole is moved: named by what made it.
        (23, "the `Film` that `std::vector::emplace_back` makes", "first.films.emplace_back(12);",
         "element-built"),
        (24, "element 0 of `films` of hand's `second`", "}", "element-destroyed"),
        # A swap of two std::functions exchanges their targets.
        (29, "the target of click's `first`", "std::function<void()> first = Timer(10);", "copied"),
        (35, "the target of click's `second`", "}", "function-target-destroyed"),
        (36, "the target of click's `first`", "}", "function-target-destroyed"),
    ],
}
