#pragma once
// The sample kitchen's own table: common Japanese ingredients with their
// order units, prices and nutrients per 100 g (the kinds of value a published
// food composition table gives, rounded), and home-style dishes made of them
// with amounts per person. tools/mksample writes its sample folder from it.
#include <array>
#include <vector>

namespace SampleTable {

// Nutrients per 100 g in the order of the ingredient master's columns CAL to
// Fb (kcal, g protein, g fat, g carbohydrate, mg sodium, potassium, calcium,
// phosphorus, iron, ug vitamin A, ug vitamin D, mg B1, B2, C, cholesterol,
// g fibre). Salt is worked out from sodium, as the tables do.
using Nutrients = std::array<double, 16>;

struct Food {
    const char* name;
    const char* cls;  // ingredient class (its food group comes with it)
    const char* unit; // "g", "ml", or a counted unit ("個", "本", "枚", "切", "膳")
    double grams;     // grams per counted unit (1 for g and ml)
    double price;     // yen per kg or litre, or per counted unit
    int waste;        // waste in per cent of the bought amount
    bool food;        // false: a container, no nutrients
    Nutrients n;
};

struct Line {
    const char* food;
    double amount; // per person, in the food's unit
};

struct Dish {
    const char* name;
    const char* cls; // dish class (its main class comes with it)
    std::vector<Line> lines;
};

// The 規格 and maker a kitchen records for an ingredient.
struct FoodKikaku {
    const char* food;
    const char* kikaku;
    const char* maker; // "" for fresh produce
};

// A dish card's texts; steps and lines are separated by "\n".
struct DishText {
    const char* dish;
    const char* shikomi;  // 仕込み
    const char* toujitsu; // 当日調理
    const char* make;     // 作り方
    const char* deki;     // 出来上り
    const char* adv;      // アドバイス
    const char* combi;    // 組み合せ
};

struct Class {
    const char* name;
    const char* group;
};

const std::vector<Class>& foodClasses();
const std::vector<Food>& foods();
const std::vector<Class>& dishClasses();
const std::vector<Dish>& dishes();
const std::vector<FoodKikaku>& foodKikakus();
const std::vector<DishText>& dishTexts();

// Salt equivalent in g per 100 g from sodium in mg, to one decimal.
double saltOf(double sodiumMg);

} // namespace SampleTable
