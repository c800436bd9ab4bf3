// The demo company's items and work centres.
#include "erp/db/CostRun.h"
#include "erp/db/DemoData_p.h"
#include "platform/os/StrUtils.h"

#include <cmath>

namespace kv::erpdb::demo {

namespace {

// Finished items take their colour by position, n % 4, so reordering this list changes the model
// text behind existing item codes.
const char* const Colours[] = {"白色", "黑色", "灰色", "粉色"};

// A finished product family: three models in four colours, assembled in W04.
struct TProductFamily {
    const char* Name;
    const char* Category;
    std::array<const char*, 3> Models;     // in the name
    std::array<const char*, 3> ModelTexts; // at the start of the model text
    // The range is copied unchanged to all twelve items of the family.
    double StandardLow;
    double StandardHigh;
};

// Row order is part of the item codes: MakeItems uses the row index plus one as the family number,
// so 台扇 in the second row gets codes starting with 302. Inserting a row in the middle would
// renumber the families after it, and the loop bound of 8 in MakeItems has to match the number of
// rows.
const TProductFamily ProductFamilies[] = {
    {"落地扇", "FAN", {"40cm", "45cm", "50cm"}, {"400mm", "450mm", "500mm"}, 110, 180},
    {"台扇", "FAN", {"30cm", "35cm", "40cm"}, {"300mm", "350mm", "400mm"}, 70, 110},
    {"壁扇", "FAN", {"35cm", "40cm", "45cm"}, {"350mm", "400mm", "450mm"}, 80, 130},
    {"空气循环扇", "FAN", {"18cm", "20cm", "23cm"}, {"180mm", "200mm", "230mm"}, 150, 260},
    {"电热水壶", "KITCHEN", {"1.5L", "1.7L", "1.8L"}, {"1.5L", "1.7L", "1.8L"}, 55, 100},
    {"吹风机", "CARE", {"1200W", "1800W", "2200W"}, {"1200W", "1800W", "2200W"}, 45, 120},
    {"电暖器", "HEATING", {"9片", "11片", "13片"}, {"9片", "11片", "13片"}, 180, 320},
    {"加湿器", "HEATING", {"3L", "4.5L", "4.5L恒湿"}, {"3L", "4.5L", "4.5L 恒湿"}, 90, 170},
};

// A family of parts or materials: sixteen parts, or a given number of materials, each with its
// own model text.
struct TPartFamily {
    const char* Name;
    const char* Unit;
    TItemKind Kind;
    // One of the centre codes that MakeCentres creates, or empty for raw materials.
    const char* Centre;
    const char* Material; // the 材质 category
    double StandardLow;
    double StandardHigh;
};

// Each row is tied to the PartModel case with the same index, which supplies its sixteen models;
// moving a row without its case would pair motors with blade sizes, for instance. The index plus
// one is also the family number, so the codes start with 201 to 208.
const TPartFamily PartFamilies[] = {
    {"电机", "个", TItemKind::MadePart, "W03", "CU", 18, 36},
    {"扇叶", "片", TItemKind::MadePart, "W01", "AS", 3.5, 7},
    {"网罩", "个", TItemKind::SubcontractedPart, "V01", "FE", 4, 9},
    {"注塑底座", "个", TItemKind::MadePart, "W01", "ABS", 6, 12},
    {"控制板组件", "块", TItemKind::MadePart, "W05", "FR4", 9, 28},
    {"发热盘", "个", TItemKind::MadePart, "W02", "SUS", 8, 16},
    {"不锈钢壶身", "个", TItemKind::MadePart, "W02", "SUS304", 12, 22},
    {"冲压支架", "件", TItemKind::SubcontractedPart, "V01", "SPCC", 2, 5},
};

// Tied by index to the cases of MaterialModel and to the counts in MaterialCount. MakeItems does
// not copy the centre or the zero standard range of these rows to the items.
const TPartFamily MaterialFamilies[] = {
    {"ABS塑料粒", "KG", TItemKind::Raw, "", "ABS", 0, 0}, {"PP塑料粒", "KG", TItemKind::Raw, "", "PP", 0, 0},
    {"漆包线", "KG", TItemKind::Raw, "", "CU", 0, 0},     {"硅钢片", "KG", TItemKind::Raw, "", "SI", 0, 0},
    {"冷轧钢板", "KG", TItemKind::Raw, "", "SPCC", 0, 0}, {"电容", "个", TItemKind::Raw, "", "", 0, 0},
    {"自攻螺丝", "个", TItemKind::Raw, "", "FE", 0, 0},   {"电源线", "条", TItemKind::Raw, "", "PVC", 0, 0},
    {"纸箱", "个", TItemKind::Raw, "", "PAPER", 0, 0},    {"说明书", "张", TItemKind::Raw, "", "PAPER", 0, 0},
};

// Raw material families 1 to 6 have 18 items, 7 to 10 have 17: 176 in all.
int MaterialCount(int family) { return family < 6 ? 18 : 17; }

// The n-th combination (0-based) of two lists, the first varying slowest.
template <std::size_t A, std::size_t B>
std::pair<const char*, const char*> Pick(const char* const (&first)[A], const char* const (&second)[B], int n)
{
    // The second list runs fastest and the first moves on after every B items: with two lists of
    // four, n = 6 takes first[1] and second[2]. Pairs stay distinct for n below A * B; from there
    // on the modulo starts again at the first pair instead of reading past the array.
    return {first[(n / B) % A], second[n % B]};
}

// Name suffix and model text of part n of a part family.
std::pair<std::string, std::string> PartModel(int family, int n)
{
    // Each pair of lists passed to Pick below has exactly 16 combinations, one for each n from 0
    // to 15 that MakeItems asks for. Shortening a list would make pairs repeat.
    static const char* const motorPowers[] = {"25W", "35W", "45W", "55W"};
    static const char* const motorKinds[] = {"2极 铜线", "4极 铜线", "2极 铝线", "4极 铝线"};
    static const char* const diameters[] = {"180mm", "200mm", "230mm", "300mm", "350mm", "400mm", "450mm", "500mm"};
    static const char* const blades[] = {"3叶 AS透明", "5叶 AS透明"};
    static const char* const guards[] = {"前罩 镀锌铁线", "后罩 镀锌铁线"};
    static const char* const baseColours[] = {"白色 ABS", "黑色 ABS"};
    static const char* const boards[] = {"落地扇", "台扇", "壁扇", "循环扇", "电热水壶", "吹风机", "电暖器", "加湿器"};
    static const char* const boardKinds[] = {"按键版", "遥控版"};
    static const char* const heaterPowers[] = {"1500W", "1800W", "2000W", "2200W"};
    static const char* const heaterSizes[] = {"Φ150 不锈钢", "Φ160 不锈钢", "Φ170 不锈钢", "Φ180 不锈钢"};
    static const char* const bodyVolumes[] = {"1.5L", "1.7L", "1.8L", "2.0L"};
    static const char* const bodyKinds[] = {"SUS304 单层", "SUS304 双层", "SUS316 单层", "SUS316 双层"};
    static const char* const thicknesses[] = {"1.0mm 冷轧板", "1.2mm 冷轧板", "1.5mm 冷轧板", "2.0mm 冷轧板"};
    switch (family) {
    case 0: {
        // The name suffix is the power alone, so four motors share a name and differ in model text
        // and code: n = 6 gives "35W" with "YYS-35W 2极 铝线 220V".
        const auto [power, kind] = Pick(motorPowers, motorKinds, n);
        return {power, Format("YYS-%s %s 220V", power, kind)};
    }
    case 1: {
        const auto [size, kind] = Pick(diameters, blades, n);
        return {size, Format("%s %s", size, kind)};
    }
    case 2: {
        const auto [size, kind] = Pick(diameters, guards, n);
        return {size, Format("%s %s", size, kind)};
    }
    case 3: {
        // Neighbours share a model in two colours: n = 4 and n = 5 both give DZ-03, first in 白色,
        // then in 黑色.
        const auto model = Format("DZ-%02d", n / 2 + 1);
        return {model, model + " " + baseColours[n % 2]};
    }
    case 4: {
        const auto [appliance, kind] = Pick(boards, boardKinds, n);
        // The board number runs on through the family, 101 to 116, while the appliance changes at
        // every second item: n = 5 gives 壁扇 with "KB-106 遥控版".
        return {appliance, Format("KB-%03d %s", 101 + n, kind)};
    }
    case 5: {
        const auto [power, size] = Pick(heaterPowers, heaterSizes, n);
        return {power, Format("%s %s", power, size)};
    }
    case 6: {
        const auto [volume, kind] = Pick(bodyVolumes, bodyKinds, n);
        return {volume, Format("%s %s", volume, kind)};
    }
    default: {
        // The serial keeps the models distinct, as the four thicknesses merely repeat: n = 5 gives
        // "ZJ-06 1.2mm 冷轧板".
        const auto model = Format("ZJ-%02d", n + 1);
        return {model, model + " " + thicknesses[n % 4]};
    }
    }
}

// Name suffix and model text of material n of a raw material family.
std::pair<std::string, std::string> MaterialModel(int family, int n)
{
    static const char* const absGrades[] = {"通用级", "阻燃级", "高光级"};
    static const char* const ppGrades[] = {"均聚", "共聚", "填充20%"};
    static const char* const resinColours[] = {"本色", "白色", "黑色", "灰色", "透明", "红色"};
    static const char* const wires[] = {"0.15mm", "0.18mm", "0.20mm", "0.23mm", "0.25mm", "0.28mm",
                                        "0.30mm", "0.33mm", "0.35mm", "0.38mm", "0.40mm", "0.45mm",
                                        "0.50mm", "0.55mm", "0.60mm", "0.70mm", "0.80mm", "1.00mm"};
    static const char* const steelGrades[] = {"35W300", "35W360", "35W440", "35W550", "50W350",
                                              "50W470", "50W600", "50W800", "50W1300"};
    static const char* const steelThickness[] = {"0.35mm", "0.50mm"};
    static const char* const sheetThickness[] = {"0.8", "1.0", "1.2", "1.5", "2.0", "2.5"};
    static const char* const sheetWidths[] = {"1000mm", "1250mm", "1500mm"};
    static const char* const capacitance[] = {"1.0μF", "1.2μF", "1.5μF", "1.8μF", "2.0μF",
                                              "2.5μF", "3.0μF", "3.5μF", "4.0μF"};
    static const char* const voltages[] = {"450V", "500V"};
    static const char* const screws[] = {"ST2.9", "ST3.5", "ST4.2", "ST4.8"};
    static const char* const screwLengths[] = {"8", "10", "13", "16", "19"};
    static const char* const cores[] = {"2芯 0.5mm²", "2芯 0.75mm²", "3芯 0.75mm²", "3芯 1.0mm²", "3芯 1.5mm²", "2芯 1.0mm²"};
    static const char* const cordLengths[] = {"1.2m", "1.5m", "1.8m"};
    static const char* const manuals[] = {"落地扇", "台扇", "壁扇", "循环扇", "电热水壶", "吹风机", "电暖器", "加湿器"};
    static const char* const manualKinds[] = {"中文", "中英文"};
    switch (family) {
    case 0: {
        const auto [grade, colour] = Pick(absGrades, resinColours, n);
        return {grade, Format("%s %s ABS-757", grade, colour)};
    }
    case 1: {
        const auto [grade, colour] = Pick(ppGrades, resinColours, n);
        return {grade, Format("%s %s PP-K8003", grade, colour)};
    }
    // Indexed directly, without Pick's modulo, so wires must hold at least the 18 entries that
    // MaterialCount gives this family.
    case 2: return {wires[n], Format("QZ-2/130 %s", wires[n])};
    case 3: {
        const auto [grade, thickness] = Pick(steelGrades, steelThickness, n);
        return {grade, Format("%s %s", grade, thickness)};
    }
    case 4: {
        const auto [thickness, width] = Pick(sheetThickness, sheetWidths, n);
        return {Format("%smm", thickness), Format("SPCC %s×%s", thickness, width)};
    }
    case 5: {
        const auto [value, voltage] = Pick(capacitance, voltages, n);
        return {value, Format("CBB61 %s %s", value, voltage)};
    }
    case 6: {
        // Four sizes by five lengths make 20 pairs, of which the family uses the first 17; its
        // last item, n = 16, is ST4.8×10.
        const auto [size, length] = Pick(screws, screwLengths, n);
        return {size, Format("%s×%s 十字盘头", size, length)};
    }
    case 7: {
        // Here the name suffix comes from the second, faster list: n = 4 is named by its length,
        // 1.5m, and its model text starts with 2芯 0.75mm².
        const auto [core, length] = Pick(cores, cordLengths, n);
        return {length, Format("%s %s 国标插头", core, length)};
    }
    case 8: {
        // The other two measures are two and four fifths of the length. Lengths are multiples of
        // 20, so the integer divisions leave no remainder: n = 5 gives 400×160×320.
        const int length = 300 + 20 * n;
        return {Format("No.%02d", n + 1), Format("五层瓦楞 %d×%d×%dmm", length, length * 2 / 5, length * 4 / 5)};
    }
    default: {
        // Eight appliances by two languages cover only n = 0 to 15. The seventeenth item needs its
        // own text, as Pick would wrap n = 16 round to the first pair and repeat the Chinese 落地扇
        // manual.
        if (n == 16)
            return {"保修卡", "保修卡 A6 157g铜版纸"};
        const auto [appliance, language] = Pick(manuals, manualKinds, n);
        return {appliance, Format("%s %s A5 80g双胶纸", appliance, language)};
    }
    }
}

// Code = attribute digit + two-digit family + seven-digit serial.
std::string ItemCode(int digit, int family, int serial)
{
    // ItemCode(2, 5, 3) is "2050000003". The widths are minimums, so the code keeps its ten
    // characters only while the family stays below 100 and the serial below 10,000,000.
    return Format("%d%02d%07d", digit, family, serial);
}

} // namespace

std::vector<std::string> CostMonths(const TDemoOptions& options)
{
    // Starts from the last month and puts earlier ones in front, so the result runs from oldest to
    // newest. It holds EndMonth even when Months is 1 or less.
    std::vector<std::string> months{options.EndMonth};
    // The size is made signed for the comparison; against an unsigned size a negative Months would
    // count as a huge number.
    while (static_cast<int>(months.size()) < options.Months)
        months.insert(months.begin(), PreviousYearMonth(months.front()));
    return months;
}

// Builds 400 items in a fixed order: 176 materials, 128 parts (8 families of 16) and 96 finished
// products (8 families of 12). The leading code digit follows these groups, and family and serial
// count from one, so codes ascend through the list. Nothing random is drawn, so each call gives
// the same items.
std::vector<TItem> MakeItems()
{
    std::vector<TItem> items;
    for (int family = 0; family < 10; ++family) {
        const TPartFamily& source = MaterialFamilies[family];
        for (int n = 0; n < MaterialCount(family); ++n) {
            const auto [model, modelText] = MaterialModel(family, n);
            TItem item;
            item.Code = ItemCode(1, family + 1, n + 1);
            item.Name = std::string(source.Name) + " " + model;
            item.ModelText = modelText;
            item.Unit = source.Unit;
            item.Attribute = "P";
            // The second category equals the first three characters of the item code: 105 for the
            // fifth material family.
            item.Categories = {"MATERIAL", Format("1%02d", family + 1), source.Material, ""};
            item.QuantityDecimals = item.Unit == "KG" ? 2 : 0;
            items.push_back(item);
        }
    }
    for (int family = 0; family < 8; ++family) {
        const TPartFamily& source = PartFamilies[family];
        for (int n = 0; n < 16; ++n) {
            const auto [model, modelText] = PartModel(family, n);
            TItem item;
            item.Code = ItemCode(2, family + 1, n + 1);
            item.Name = std::string(source.Name) + " " + model;
            item.ModelText = modelText;
            item.Unit = source.Unit;
            item.Kind = source.Kind;
            item.Attribute = source.Kind == TItemKind::SubcontractedPart ? "S" : "M";
            item.Categories = {"PART", Format("2%02d", family + 1), source.Material, ""};
            item.Centre = source.Centre;
            item.StandardLow = source.StandardLow;
            item.StandardHigh = source.StandardHigh;
            items.push_back(item);
        }
    }
    for (int family = 0; family < 8; ++family) {
        const TProductFamily& source = ProductFamilies[family];
        for (int n = 0; n < 12; ++n) {
            // Serials go through the four colours of one model before the next model starts: n = 6
            // in the first family is "落地扇 45cm" with "450mm 灰色 220V~50Hz".
            const int model = n / 4;
            TItem item;
            item.Code = ItemCode(3, family + 1, n + 1);
            item.Name = std::string(source.Name) + " " + source.Models[model];
            item.ModelText = Format("%s %s 220V~50Hz", source.ModelTexts[model], Colours[n % 4]);
            item.Unit = "台";
            item.Kind = TItemKind::Finished;
            item.Attribute = "M";
            item.Categories = {source.Category, Format("3%02d", family + 1), "", ""};
            item.Centre = "W04";
            item.StandardLow = source.StandardLow;
            item.StandardHigh = source.StandardHigh;
            items.push_back(item);
        }
    }
    return items;
}

// Rates are drawn in table order, labour before overhead, from one stream. Reordering the centres
// or the two draws would hand out different rates for the same seed.
std::vector<TCentre> MakeCentres(std::uint64_t seed)
{
    TRandomStream random(seed, "CSTMW");
    std::vector<TCentre> centres;
    const struct {
        const char* Code;
        const char* Name;
    } inHouse[] = {{"W01", "注塑车间"}, {"W02", "冲压车间"}, {"W03", "电机车间"}, {"W04", "总装车间"}, {"W05", "SMT车间"}};
    for (const auto& centre : inHouse) {
        // Rounding to hundredths before scaling to millionths gives rates with two decimals at
        // most: a draw of 28.376 becomes 2838, then 28,380,000.
        const std::int64_t labour = ToHundredths(random.Uniform(26, 34)) * 10'000;
        const std::int64_t overhead = ToHundredths(random.Uniform(35, 60)) * 10'000;
        centres.push_back({centre.Code, centre.Name, "1", labour, overhead});
    }
    // Added after the loop with zero rates and without a draw; the subcontracted part families
    // name this centre.
    centres.push_back({"V01", "委外加工", "2", 0, 0});
    return centres;
}

// Halves round away from zero, and 28.376 becomes 2838. The range is not checked, so value * 100
// must fit 64 bits.
std::int64_t ToHundredths(double value)
{
    return std::llround(value * 100.0);
}

// Works like ToHundredths at six decimals: 0.1234567 becomes 123457.
std::int64_t ToMillionths(double value)
{
    return std::llround(value * 1'000'000.0);
}

} // namespace kv::erpdb::demo
