/*
 * Builds catalogue text by appending numbered items to a fixed header until a byte target is met;
 * equal sizes give identical text.
 */
#include "bench_docs.h"

std::string kvx_BenchCatalogueText(long long Bytes) {
    std::string Text = "ilk = \"catalogue\"\ntitle = \"Big Armoury\"\nversion = 3\n"
                       "currency = \"gold\"\ntags = [\"bench\"]\ncategories = [\n"
                       "  { ilk = \"category\" name = \"weapons\" caption = \"Weapons\" "
                       "color = [0.75 0.22 0.17] }\n]\nitems = [\n";
    // The slack holds the last item's overshoot and the closing bracket, so appending doesn't
    // reallocate.
    Text.reserve(size_t(Bytes) + 1024);
    // Size is tested before each item, so items stay whole; a target below the header's length
    // yields none.
    for (long long Idx = 0; (long long)Text.size() < Bytes; ++Idx) {
        const std::string Num = std::to_string(Idx);
        // Values cycle while names stay unique: item 1034 gets price 34, weight 34.5 and attack
        // 14.
        Text += "  {\n    ilk = \"item\"\n    name = \"item_" + Num + "\"\n    caption = \"Item " +
                Num + "\"\n    category = \"weapons\"\n    rarity = \"common\"\n    price = " +
                std::to_string(Idx % 1000) + "\n    weight = " + std::to_string(Idx % 50) +
                ".5\n    icon = \"icons/sword.png\"\n    tint = [0.85 0.87 0.9]\n"
                "    effects = [\"sharp\" \"heavy\"]\n    stats = { ilk = \"stats\" attack = " +
                std::to_string(Idx % 30) + " defence = 0 speed = 1.2 durability = 300 }\n  }\n";
    }
    return Text + "]\n";
}
