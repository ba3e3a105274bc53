/*
 * Maps a model type to the layout of its front panel: where the ports sit, which pictures and tree
 * icons belong to it and what kinds of slot it has. The data is one constant table of rows that
 * point to coordinate tables, and several types may share one of these. Every query by type goes
 * through GetPanelLayout, which alone checks the type, and a type it does not know gives null, 0
 * or an empty list. GetSlotSize stands apart and works on a slot letter only. Nothing here changes
 * at run time, so the pointers handed out stay valid.
 */
#include "PortPositions.h"

// Coordinates are pixels on the model's panel picture: a port's icon lies
// PortIconLift pixels above its position (see PortPositions.h). Copper ports sit in columns 30 px apart, odd port above even port;
// a wider gap separates groups of ports and the uplinks.

namespace {

// Types 1, 2.
const int kPosQVZ7_8[10][2] = {
    {304, 86}, {340, 86}, {376, 86}, {412, 86}, {448, 86}, {484, 86}, {520, 86}, {556, 86},
    {231, 32}, {265, 32},
};

// Type 3.
const int kPosQVZ7_16[18][2] = {
    {153, 86}, {189, 86}, {225, 86}, {261, 86}, {297, 86}, {333, 86}, {369, 86}, {405, 86},
    {441, 86}, {477, 86}, {513, 86}, {549, 86}, {585, 86}, {621, 86}, {657, 86}, {693, 86},
    {231, 32}, {265, 32},
};

// Type 4.
const int kPosQVZ8[12][2] = {
    {286, 86}, {322, 86}, {358, 86}, {394, 86}, {430, 86}, {466, 86}, {502, 86}, {538, 86},
    {574, 86}, {610, 86}, {231, 32}, {265, 32},
};

// Types 5, 6.
const int kPosJXQ4600_8G[16][2] = {
    {172, 38}, {172, 66}, {202, 38}, {202, 66}, {232, 38}, {232, 66}, {262, 38}, {262, 66},
    {306, 38}, {306, 66}, {336, 38}, {336, 66}, {366, 38}, {366, 66}, {396, 38}, {396, 66},
};

// Type 7.
const int kPosJXQ4600_24G[28][2] = {
    {128, 38}, {128, 66}, {158, 38}, {158, 66}, {188, 38}, {188, 66}, {218, 38}, {218, 66},
    {262, 38}, {262, 66}, {292, 38}, {292, 66}, {322, 38}, {322, 66}, {352, 38}, {352, 66},
    {396, 38}, {396, 66}, {426, 38}, {426, 66}, {456, 38}, {456, 66}, {486, 38}, {486, 66},
    {526, 38}, {526, 66}, {556, 38}, {556, 66},
};

// Types 8, 28.
const int kPosJXQ4600_5PoE[5][2] = {
    {139, 66}, {169, 66}, {199, 66}, {229, 66}, {269, 66},
};

// Types 9, 29.
const int kPosJXQ4600_10PoE[10][2] = {
    {144, 38}, {144, 66}, {174, 38}, {174, 66}, {204, 38}, {204, 66}, {234, 38}, {234, 66},
    {269, 38}, {269, 66},
};

// Type 10.
const int kPosJXQ4610_5G[5][2] = {
    {168, 60}, {198, 60}, {228, 60}, {258, 60}, {288, 60},
};

// Type 11.
const int kPosJXQ4610_8G[8][2] = {
    {168, 60}, {198, 60}, {228, 60}, {258, 60}, {288, 60}, {318, 60}, {348, 60}, {378, 60},
};

// Type 12.
const int kPosJXQ4610_16G[16][2] = {
    {168, 46}, {168, 70}, {198, 46}, {198, 70}, {228, 46}, {228, 70}, {258, 46}, {258, 70},
    {288, 46}, {288, 70}, {318, 46}, {318, 70}, {348, 46}, {348, 70}, {378, 46}, {378, 70},
};

// Type 13.
const int kPosJXQ4610P_8G[8][2] = {
    {168, 66}, {198, 66}, {228, 66}, {258, 66}, {288, 66}, {318, 66}, {348, 66}, {378, 66},
};

// Types 14, 15, 16, 17, 18, 19.
const int kPosJXQ4700_8G[24][2] = {
    {167, 38}, {167, 66}, {197, 38}, {197, 66}, {227, 38}, {227, 66}, {257, 38}, {257, 66},
    {301, 38}, {301, 66}, {331, 38}, {331, 66}, {361, 38}, {361, 66}, {391, 38}, {391, 66},
    {435, 38}, {435, 66}, {465, 38}, {465, 66}, {495, 38}, {495, 66}, {525, 38}, {525, 66},
};

// Type 20.
const int kPosJXQ4710P_10G[10][2] = {
    {167, 39}, {167, 67}, {197, 39}, {197, 67}, {227, 39}, {227, 67}, {257, 39}, {257, 67},
    {301, 39}, {301, 67},
};

// Type 21.
const int kPosJXQ4710P_18G[18][2] = {
    {167, 39}, {167, 67}, {197, 39}, {197, 67}, {227, 39}, {227, 67}, {257, 39}, {257, 67},
    {301, 39}, {301, 67}, {331, 39}, {331, 67}, {361, 39}, {361, 67}, {391, 39}, {391, 67},
    {427, 39}, {427, 67},
};

// Type 22.
const int kPosJXQ4710P_28G[28][2] = {
    {139, 39}, {139, 67}, {169, 39}, {169, 67}, {199, 39}, {199, 67}, {229, 39}, {229, 67},
    {259, 39}, {259, 67}, {289, 39}, {289, 67}, {329, 39}, {329, 67}, {359, 39}, {359, 67},
    {389, 39}, {389, 67}, {419, 39}, {419, 67}, {449, 39}, {449, 67}, {479, 39}, {479, 67},
    {517, 39}, {517, 67}, {547, 39}, {547, 67},
};

// Type 23.
const int kPosJXQ4720_10NT[12][2] = {
    {168, 66}, {198, 66}, {228, 66}, {258, 66}, {288, 66}, {318, 66}, {348, 66}, {378, 66},
    {422, 66}, {504, 66}, {460, 66}, {542, 66},
};

// Type 24.
const int kPosJXQ4721P_10NT[12][2] = {
    {168, 66}, {198, 66}, {228, 66}, {258, 66}, {288, 66}, {318, 66}, {348, 66}, {378, 66},
    {422, 66}, {504, 66}, {460, 66}, {542, 66},
};

// Type 25.
const int kPosJXQ4800_8G[9][2] = {
    {167, 38}, {167, 66}, {197, 38}, {197, 66}, {227, 38}, {227, 66}, {257, 38}, {257, 66},
    {305, 64},
};

// Type 26.
const int kPosJXQ4800_16G[18][2] = {
    {167, 38}, {167, 66}, {197, 38}, {197, 66}, {227, 38}, {227, 66}, {257, 38}, {257, 66},
    {301, 38}, {301, 66}, {331, 38}, {331, 66}, {361, 38}, {361, 66}, {391, 38}, {391, 66},
    {438, 64}, {468, 64},
};

// Type 27.
const int kPosJXQ4800_24G[28][2] = {
    {118, 38}, {118, 66}, {148, 38}, {148, 66}, {178, 38}, {178, 66}, {208, 38}, {208, 66},
    {258, 38}, {258, 66}, {288, 38}, {288, 66}, {318, 38}, {318, 66}, {348, 38}, {348, 66},
    {398, 38}, {398, 66}, {428, 38}, {428, 66}, {458, 38}, {458, 66}, {488, 38}, {488, 66},
    {567, 40}, {597, 40}, {567, 64}, {597, 64},
};

// Types 30, 41.
const int kPosJXQ4810_10G[10][2] = {
    {167, 39}, {167, 67}, {197, 39}, {197, 67}, {227, 39}, {227, 67}, {257, 39}, {257, 67},
    {301, 38}, {301, 61},
};

// Type 31.
const int kPosJXQ4810_18GT[18][2] = {
    {167, 39}, {167, 67}, {197, 39}, {197, 67}, {227, 39}, {227, 67}, {257, 39}, {257, 67},
    {301, 39}, {301, 67}, {331, 39}, {331, 67}, {361, 39}, {361, 67}, {391, 39}, {391, 67},
    {427, 45}, {427, 68},
};

// Type 32.
const int kPosJXQ4810_28GT[29][2] = {
    {140, 39}, {140, 67}, {170, 39}, {170, 67}, {200, 39}, {200, 67}, {230, 39}, {230, 67},
    {260, 39}, {260, 67}, {290, 39}, {290, 67}, {334, 39}, {334, 67}, {364, 39}, {364, 67},
    {394, 39}, {394, 67}, {424, 39}, {424, 67}, {454, 39}, {454, 67}, {484, 39}, {484, 67},
    {517, 45}, {517, 68}, {547, 45}, {547, 68}, {599, 49},
};

// Type 33.
const int kPosJXQ4810_52GT[53][2] = {
    {92, 39}, {92, 67}, {122, 39}, {122, 67}, {152, 39}, {152, 67}, {182, 39}, {182, 67},
    {212, 39}, {212, 67}, {242, 39}, {242, 67}, {280, 39}, {280, 67}, {310, 39}, {310, 67},
    {340, 39}, {340, 67}, {370, 39}, {370, 67}, {400, 39}, {400, 67}, {430, 39}, {430, 67},
    {468, 39}, {468, 67}, {498, 39}, {498, 67}, {528, 39}, {528, 67}, {558, 39}, {558, 67},
    {588, 39}, {588, 67}, {618, 39}, {618, 67}, {656, 39}, {656, 67}, {686, 39}, {686, 67},
    {716, 39}, {716, 67}, {746, 39}, {746, 67}, {776, 39}, {776, 67}, {806, 39}, {806, 67},
    {840, 45}, {840, 68}, {870, 45}, {870, 68}, {913, 49},
};

// Type 34.
const int kPosJXQ4810P_10G[12][2] = {
    {167, 38}, {167, 66}, {197, 38}, {197, 66}, {227, 38}, {227, 66}, {257, 38}, {257, 66},
    {301, 38}, {301, 66}, {345, 37}, {345, 60},
};

// Type 35.
const int kPosJXQ4810P_18G[20][2] = {
    {167, 38}, {167, 66}, {197, 38}, {197, 66}, {227, 38}, {227, 66}, {257, 38}, {257, 66},
    {301, 38}, {301, 66}, {331, 38}, {331, 66}, {361, 38}, {361, 66}, {391, 38}, {391, 66},
    {435, 38}, {435, 66}, {478, 37}, {478, 60},
};

// Type 36.
const int kPosJXQ4810P_28GT[29][2] = {
    {145, 38}, {145, 66}, {175, 38}, {175, 66}, {205, 38}, {205, 66}, {235, 38}, {235, 66},
    {265, 38}, {265, 66}, {295, 38}, {295, 66}, {339, 38}, {339, 66}, {369, 38}, {369, 66},
    {399, 38}, {399, 66}, {429, 38}, {429, 66}, {459, 38}, {459, 66}, {489, 38}, {489, 66},
    {539, 37}, {539, 60}, {569, 37}, {569, 60}, {616, 48},
};

// Type 37.
const int kPosJXQ7600_10G[10][2] = {
    {167, 38}, {167, 66}, {197, 38}, {197, 66}, {227, 38}, {227, 66}, {257, 38}, {257, 66},
    {301, 37}, {301, 60},
};

// Type 38.
const int kPosJXQ7600_18GT[18][2] = {
    {167, 39}, {167, 67}, {197, 39}, {197, 67}, {227, 39}, {227, 67}, {257, 39}, {257, 67},
    {301, 39}, {301, 67}, {331, 39}, {331, 67}, {361, 39}, {361, 67}, {391, 39}, {391, 67},
    {427, 45}, {427, 68},
};

// Type 39.
const int kPosJXQ7700_28GT[29][2] = {
    {128, 38}, {128, 66}, {158, 38}, {158, 66}, {188, 38}, {188, 66}, {218, 38}, {218, 66},
    {248, 38}, {248, 66}, {278, 38}, {278, 66}, {322, 38}, {322, 66}, {352, 38}, {352, 66},
    {382, 38}, {382, 66}, {412, 38}, {412, 66}, {442, 38}, {442, 66}, {472, 38}, {472, 66},
    {512, 44}, {512, 67}, {542, 44}, {542, 67}, {589, 48},
};

// Type 40.
const int kPosJXQ7700_52GT[53][2] = {
    {92, 38}, {92, 66}, {122, 38}, {122, 66}, {152, 38}, {152, 66}, {182, 38}, {182, 66},
    {212, 38}, {212, 66}, {242, 38}, {242, 66}, {280, 38}, {280, 66}, {310, 38}, {310, 66},
    {340, 38}, {340, 66}, {370, 38}, {370, 66}, {400, 38}, {400, 66}, {430, 38}, {430, 66},
    {468, 38}, {468, 66}, {498, 38}, {498, 66}, {528, 38}, {528, 66}, {558, 38}, {558, 66},
    {588, 38}, {588, 66}, {618, 38}, {618, 66}, {656, 38}, {656, 66}, {686, 38}, {686, 66},
    {716, 38}, {716, 66}, {746, 38}, {746, 66}, {776, 38}, {776, 66}, {806, 38}, {806, 66},
    {840, 44}, {840, 67}, {870, 44}, {870, 67}, {913, 48},
};

// Type 42.
const int kPosZQJ4810_18GT[18][2] = {
    {167, 39}, {167, 67}, {197, 39}, {197, 67}, {227, 39}, {227, 67}, {257, 39}, {257, 67},
    {301, 39}, {301, 67}, {331, 39}, {331, 67}, {361, 39}, {361, 67}, {391, 39}, {391, 67},
    {427, 38}, {427, 61},
};

// Type 43.
const int kPosZQJ4810_28GT[29][2] = {
    {139, 39}, {139, 67}, {169, 39}, {169, 67}, {199, 39}, {199, 67}, {229, 39}, {229, 67},
    {259, 39}, {259, 67}, {289, 39}, {289, 67}, {333, 39}, {333, 67}, {363, 39}, {363, 67},
    {393, 39}, {393, 67}, {423, 39}, {423, 67}, {453, 39}, {453, 67}, {483, 39}, {483, 67},
    {516, 45}, {516, 68}, {546, 45}, {546, 68}, {599, 49},
};

// Type 44.
const int kPosZQJ4811P_10G[12][2] = {
    {144, 38}, {144, 66}, {174, 38}, {174, 66}, {204, 38}, {204, 66}, {234, 38}, {234, 66},
    {278, 38}, {278, 66}, {320, 38}, {320, 66},
};

// Types 45, 46, 47.
const int kPosJXQ4820_16MT[17][2] = {
    {168, 46}, {168, 70}, {198, 46}, {198, 70}, {228, 46}, {228, 70}, {258, 46}, {258, 70},
    {288, 46}, {288, 70}, {318, 46}, {318, 70}, {354, 47}, {354, 70}, {384, 47}, {384, 70},
    {437, 48},
};

// Type 48.
const int kPosJXQ7720_16TMs[17][2] = {
    {168, 46}, {168, 70}, {198, 46}, {198, 70}, {228, 46}, {228, 70}, {258, 46}, {258, 70},
    {288, 46}, {288, 70}, {318, 46}, {318, 70}, {354, 47}, {354, 70}, {384, 47}, {384, 70},
    {437, 48},
};

// Types 49, 51.
const int kPosJXQ4720_18NT[18][2] = {
    {168, 46}, {168, 70}, {198, 46}, {198, 70}, {228, 46}, {228, 70}, {258, 46}, {258, 70},
    {288, 46}, {288, 70}, {318, 46}, {318, 70}, {362, 46}, {362, 70}, {392, 46}, {392, 70},
    {497, 69}, {528, 69},
};

// Types 50, 52.
const int kPosJXQ4720_26NT[26][2] = {
    {168, 46}, {168, 70}, {198, 46}, {198, 70}, {228, 46}, {228, 70}, {258, 46}, {258, 70},
    {288, 46}, {288, 70}, {318, 46}, {318, 70}, {362, 46}, {362, 70}, {392, 46}, {392, 70},
    {422, 46}, {422, 70}, {452, 46}, {452, 70}, {496, 46}, {496, 70}, {526, 46}, {526, 70},
    {631, 69}, {662, 69},
};

// Type 53.
const int kPosJXQ4820_30MC[31][2] = {
    {168, 46}, {168, 70}, {198, 46}, {198, 70}, {228, 46}, {228, 70}, {258, 46}, {258, 70},
    {288, 46}, {288, 70}, {318, 46}, {318, 70}, {362, 46}, {362, 70}, {392, 46}, {392, 70},
    {422, 46}, {422, 70}, {452, 46}, {452, 70}, {482, 46}, {482, 70}, {512, 46}, {512, 70},
    {552, 47}, {552, 69}, {582, 47}, {582, 69}, {630, 47}, {630, 69}, {713, 48},
};

// Type 54.
const int kPosJXQ4822P_30MC[31][2] = {
    {168, 46}, {168, 70}, {198, 46}, {198, 70}, {228, 46}, {228, 70}, {258, 46}, {258, 70},
    {288, 46}, {288, 70}, {318, 46}, {318, 70}, {362, 46}, {362, 70}, {392, 46}, {392, 70},
    {422, 46}, {422, 70}, {452, 46}, {452, 70}, {482, 46}, {482, 70}, {512, 46}, {512, 70},
    {552, 47}, {552, 69}, {582, 47}, {582, 69}, {630, 47}, {630, 69}, {713, 48},
};

// Type 55.
const int kPosJXQ7720_30MC[31][2] = {
    {168, 46}, {168, 70}, {198, 46}, {198, 70}, {228, 46}, {228, 70}, {258, 46}, {258, 70},
    {288, 46}, {288, 70}, {318, 46}, {318, 70}, {362, 46}, {362, 70}, {392, 46}, {392, 70},
    {422, 46}, {422, 70}, {452, 46}, {452, 70}, {482, 46}, {482, 70}, {512, 46}, {512, 70},
    {552, 47}, {552, 69}, {582, 47}, {582, 69}, {630, 47}, {630, 69}, {713, 48},
};

// Type 56.
const int kPosJXQ7720_30TCs[31][2] = {
    {168, 46}, {168, 70}, {198, 46}, {198, 70}, {228, 46}, {228, 70}, {258, 46}, {258, 70},
    {288, 46}, {288, 70}, {318, 46}, {318, 70}, {362, 46}, {362, 70}, {392, 46}, {392, 70},
    {422, 46}, {422, 70}, {452, 46}, {452, 70}, {482, 46}, {482, 70}, {512, 46}, {512, 70},
    {552, 47}, {552, 69}, {582, 47}, {582, 69}, {630, 47}, {630, 69}, {713, 48},
};

// Type 57.
const int kPosJQZ502[3][2] = {
    {117, 74}, {169, 66}, {227, 66},
};

// Type 58.
const int kPosJQZ512[3][2] = {
    {117, 58}, {169, 50}, {227, 50},
};

// Type 59.
const int kPosJQZ522[3][2] = {
    {117, 58}, {169, 50}, {227, 50},
};

// Type 60.
const int kPosJQZ602[3][2] = {
    {117, 50}, {169, 42}, {227, 42},
};

// Type 61.
const int kPosJQZ802[4][2] = {
    {117, 74}, {175, 74}, {227, 66}, {285, 66},
};

// Type 62.
const int kPosJQZ613[4][2] = {
    {117, 74}, {169, 66}, {227, 66}, {285, 66},
};

// Type 63.
const int kPosJQZ813[4][2] = {
    {117, 59}, {169, 51}, {227, 51}, {285, 51},
};

// Type 64.
const int kPosJQZ622[3][2] = {
    {117, 58}, {169, 50}, {227, 50},
};

// Type 65.
const int kPosJQZ623[4][2] = {
    {117, 59}, {169, 51}, {227, 51}, {285, 51},
};
// Row n must describe type n, because GetPanelLayout indexes by type; add a new type at the end.
// The number after the coordinate table is that table's length, not the model's port count: type 5
// has eight slot letters but points to the same 16 pairs as type 6. The letters follow the order
// of the pairs, so the first letter belongs to the first pair. Two names per picture leave room
// for a variant, as in types 58, 59 and 65; the other rows hold nullptr there.
const stPanelLayout kLayouts[] = {
    {1, "QVZ7-8", {"panel_QVZ7-8MMF.png", nullptr}, {"icon_qvz7-8_65x32.png", nullptr}, PANEL_VARIANT_NONE, 610, 124, kPosQVZ7_8, 10, "DDDDDDDDmm"},
    {2, "QVZ7-8", {"panel_QVZ7-8MMF.png", nullptr}, {"icon_qvz7-8MMF_65x32.png", nullptr}, PANEL_VARIANT_NONE, 610, 124, kPosQVZ7_8, 10, "DDDDDDDDmm"},
    {3, "QVZ7-16", {"panel_QVZ7-16MMF.png", nullptr}, {"icon_qvz7-16MMF_65x32.png", nullptr}, PANEL_VARIANT_NONE, 750, 124, kPosQVZ7_16, 18, "DDDDDDDDUDUDDDDDmm"},
    {4, "QVZ8", {"panel_QVZ8-10MMF-SMF.png", nullptr}, {"icon_qvz8-10MMF_65x32.png", nullptr}, PANEL_VARIANT_NONE, 670, 124, kPosQVZ8, 12, "DDDDDDDDDDmm"},
    {5, "JXQ4600-8G", {"panel_jxq4600-8g.png", nullptr}, {"icon_jxq4600-8g.png", nullptr}, PANEL_VARIANT_NONE, 320, 112, kPosJXQ4600_8G, 16, "udududud"},
    {6, "JXQ4600-16G", {"panel_jxq4600-16g.png", nullptr}, {"icon_jxq4600-16g.png", nullptr}, PANEL_VARIANT_NONE, 450, 112, kPosJXQ4600_8G, 16, "udududududududud"},
    {7, "JXQ4600-24G", {"panel_jxq4600-24G_PA.png", nullptr}, {"icon_jxq4600_24g.png", nullptr}, PANEL_VARIANT_NONE, 610, 112, kPosJXQ4600_24G, 28, "ududududududududududududfFfF"},
    {8, "JXQ4600-5PoE", {"panel_jxq4600-5poe.png", nullptr}, {"icon_jxq4600-5poe.png", nullptr}, PANEL_VARIANT_NONE, 330, 112, kPosJXQ4600_5PoE, 5, "ddddd"},
    {9, "JXQ4600-10PoE", {"panel_jxq4600-10poe.png", nullptr}, {"icon_jxq4600-10poe.png", nullptr}, PANEL_VARIANT_NONE, 330, 112, kPosJXQ4600_10PoE, 10, "ududududud"},
    {10, "JXQ4610-5G", {"panel_jxq4610-5g.png", nullptr}, {"icon_jxq4610-5g.png", nullptr}, PANEL_VARIANT_NONE, 340, 112, kPosJXQ4610_5G, 5, "uuuuu"},
    {11, "JXQ4610-8G", {"panel_jxq4610-8g.png", nullptr}, {"icon_jxq4610-5g.png", nullptr}, PANEL_VARIANT_NONE, 430, 112, kPosJXQ4610_8G, 8, "uuuuuuuu"},
    {12, "JXQ4610-16G", {"panel_jxq4610-16g.png", nullptr}, {"icon_jxq4610p-16g.png", nullptr}, PANEL_VARIANT_NONE, 430, 112, kPosJXQ4610_16G, 16, "udududududududud"},
    {13, "JXQ4610P-8G", {"panel_jxq4610p-8g.png", nullptr}, {"icon_jxq4610p-8g.png", nullptr}, PANEL_VARIANT_NONE, 430, 112, kPosJXQ4610P_8G, 8, "uuuuuuuu"},
    {14, "JXQ4700-8G", {"panel_jxq4700-8g.png", nullptr}, {"icon_jxq4700-8g.png", nullptr}, PANEL_VARIANT_NONE, 310, 112, kPosJXQ4700_8G, 24, "udududud"},
    {15, "JXQ4700-24G", {"panel_jxq4700-24g.png", nullptr}, {"icon_jxq4700-24g.png", nullptr}, PANEL_VARIANT_NONE, 580, 112, kPosJXQ4700_8G, 24, "udududududududududududud"},
    {16, "JXQ4700-8PoE", {"panel_jxq4700-8poe.png", nullptr}, {"icon_jxq4700-8poe.png", nullptr}, PANEL_VARIANT_NONE, 310, 112, kPosJXQ4700_8G, 24, "udududud"},
    {17, "JXQ4710-8G", {"panel_jxq4710-8g.png", nullptr}, {"icon_jxq4710-8g.png", nullptr}, PANEL_VARIANT_NONE, 310, 112, kPosJXQ4700_8G, 24, "udududud"},
    {18, "JXQ4710-16G", {"panel_jxq4710-16g.png", nullptr}, {"icon_jxq4710-16g.png", nullptr}, PANEL_VARIANT_NONE, 450, 112, kPosJXQ4700_8G, 24, "udududududududud"},
    {19, "JXQ4710-24G", {"panel_jxq4710-24g.png", nullptr}, {"icon_jxq4710-24g.png", nullptr}, PANEL_VARIANT_NONE, 580, 112, kPosJXQ4700_8G, 24, "udududududududududududud"},
    {20, "JXQ4710P-10G", {"JXQ4710P-10G.png", nullptr}, {"JXQ4710P-10G-icon.png", nullptr}, PANEL_VARIANT_NONE, 360, 112, kPosJXQ4710P_10G, 10, "ududududud"},
    {21, "JXQ4710P-18G", {"JXQ4710P-18G.png", nullptr}, {"JXQ4710P-18G-icon.png", nullptr}, PANEL_VARIANT_NONE, 480, 112, kPosJXQ4710P_18G, 18, "ududududududududud"},
    {22, "JXQ4710P-28G", {"JXQ4710P-28G.png", nullptr}, {"JXQ4710P-28G-icon.png", nullptr}, PANEL_VARIANT_NONE, 600, 112, kPosJXQ4710P_28G, 28, "udududududududududududududud"},
    {23, "JXQ4720-10NT", {"panel_jxq4720-10nt.png", nullptr}, {"icon_jxq4720_jxq4721p.png", nullptr}, PANEL_VARIANT_NONE, 600, 112, kPosJXQ4720_10NT, 12, "uuuuuuuuuuff"},
    {24, "JXQ4721P-10NT", {"panel_jxq4721p-10nt.png", nullptr}, {"icon_jxq4720_jxq4721p.png", nullptr}, PANEL_VARIANT_NONE, 600, 112, kPosJXQ4721P_10NT, 12, "uuuuuuuuuuff"},
    {25, "JXQ4800-8G", {"panel_jxq4800-8g.png", nullptr}, {"jxq4800_8g.png", nullptr}, PANEL_VARIANT_NONE, 360, 112, kPosJXQ4800_8G, 9, "ududududs"},
    {26, "JXQ4800-16G", {"panel_jxq4800-16g.png", nullptr}, {"jxq4800_16g.png", nullptr}, PANEL_VARIANT_NONE, 520, 112, kPosJXQ4800_16G, 18, "ududududududududsS"},
    {27, "JXQ4800-24G", {"panel_jxq4800-24g.png", nullptr}, {"jxq4800_24g.png", nullptr}, PANEL_VARIANT_NONE, 650, 112, kPosJXQ4800_24G, 28, "ududududududududududududsSsS"},
    {28, "ZQJ4600P-5G", {"panel_zqj4600p-5g.png", nullptr}, {"icon_zqj4600p-5g.png", nullptr}, PANEL_VARIANT_NONE, 330, 112, kPosJXQ4600_5PoE, 5, "ddddd"},
    {29, "ZQJ4600P-10G", {"panel_zqj4600p-10g.png", nullptr}, {"icon_zqj4600p-10g.png", nullptr}, PANEL_VARIANT_NONE, 330, 112, kPosJXQ4600_10PoE, 10, "ududududud"},
    {30, "JXQ4810-10G", {"JXQ4810-10G.png", nullptr}, {"JXQ4810-10G-icon.png", nullptr}, PANEL_VARIANT_NONE, 360, 112, kPosJXQ4810_10G, 10, "ududududsS"},
    {31, "JXQ4810-18GT", {"JXQ4810-18GT.png", nullptr}, {"JXQ4810-18GT-icon.png", nullptr}, PANEL_VARIANT_NONE, 480, 112, kPosJXQ4810_18GT, 18, "ududududududududsS"},
    {32, "JXQ4810-28GT", {"JXQ4810-28GT.png", nullptr}, {"JXQ4810-28GT-icon.png", nullptr}, PANEL_VARIANT_NONE, 650, 112, kPosJXQ4810_28GT, 29, "ududududududududududududsSsSn"},
    {33, "JXQ4810-52GT", {"JXQ4810-52GT.png", nullptr}, {"JXQ4810-52GT-icon.png", nullptr}, PANEL_VARIANT_NONE, 960, 112, kPosJXQ4810_52GT, 53, "ududududududududududududududududududududududududsSsSn"},
    {34, "JXQ4810P-10G", {"jxq4810p_10g.png", nullptr}, {"jxq4810p_10g_icon.png", nullptr}, PANEL_VARIANT_NONE, 400, 112, kPosJXQ4810P_10G, 12, "udududududfF"},
    {35, "JXQ4810P-18G", {"jxq4810p_18g.png", nullptr}, {"jxq4810p_18g_icon.png", nullptr}, PANEL_VARIANT_NONE, 530, 112, kPosJXQ4810P_18G, 20, "udududududududududfF"},
    {36, "JXQ4810P-28GT", {"jxq4810p_28gt.png", nullptr}, {"jxq4810p_28gt_icon.png", nullptr}, PANEL_VARIANT_NONE, 660, 112, kPosJXQ4810P_28GT, 29, "ududududududududududududsSsSn"},
    {37, "JXQ7600-10G", {"jxq7600_10g.png", nullptr}, {"jxq7600_10g_icon.png", nullptr}, PANEL_VARIANT_NONE, 360, 112, kPosJXQ7600_10G, 10, "ududududsS"},
    {38, "JXQ7600-18GT", {"JXQ7600-18GT.png", nullptr}, {"JXQ4810-18GT-icon.png", nullptr}, PANEL_VARIANT_NONE, 480, 112, kPosJXQ7600_18GT, 18, "ududududududududsS"},
    {39, "JXQ7700-28GT", {"jxq7700_28gt.png", nullptr}, {"jxq7700_28gt_icon.png", nullptr}, PANEL_VARIANT_NONE, 640, 112, kPosJXQ7700_28GT, 29, "ududududududududududududsSsSn"},
    {40, "JXQ7700-52GT", {"jxq7700_52gt.png", nullptr}, {"jxq7700_52gt_icon.png", nullptr}, PANEL_VARIANT_NONE, 960, 112, kPosJXQ7700_52GT, 53, "ududududududududududududududududududududududududsSsSn"},
    {41, "ZQJ4810-10G", {"ZQJ4810-10G.png", nullptr}, {"ZQJ4810-10G-icon.png", nullptr}, PANEL_VARIANT_NONE, 360, 112, kPosJXQ4810_10G, 10, "ududududsS"},
    {42, "ZQJ4810-18GT", {"ZQJ4810-18GT.png", nullptr}, {"ZQJ4810-18GT-icon.png", nullptr}, PANEL_VARIANT_NONE, 480, 112, kPosZQJ4810_18GT, 18, "ududududududududsS"},
    {43, "ZQJ4810-28GT", {"ZQJ4810-28GT.png", nullptr}, {"ZQJ4810-28GT-icon.png", nullptr}, PANEL_VARIANT_NONE, 650, 112, kPosZQJ4810_28GT, 29, "ududududududududududududsSsSn"},
    {44, "ZQJ4811P-10G", {"jxq4811p_10g.png", nullptr}, {"jxq4811p_10g_icon.png", nullptr}, PANEL_VARIANT_NONE, 380, 112, kPosZQJ4811P_10G, 12, "udududududfF"},
    {45, "JXQ4820-16MT", {"panel_jxq4820-16mt.png", nullptr}, {"icon_jxq4820-16mt.png", nullptr}, PANEL_VARIANT_NONE, 480, 112, kPosJXQ4820_16MT, 17, "ududududududsSsSn"},
    {46, "JXQ4822P-16MT", {"panel_jxq4822p-16mt.png", nullptr}, {"icon_jxq4820-16mt.png", nullptr}, PANEL_VARIANT_NONE, 480, 112, kPosJXQ4820_16MT, 17, "ududududududsSsSn"},
    {47, "JXQ7720-16MT", {"panel_jxq7720-16mt.png", nullptr}, {"icon_jxq4820-16mt.png", nullptr}, PANEL_VARIANT_NONE, 480, 112, kPosJXQ4820_16MT, 17, "ududududududsSsSn"},
    {48, "JXQ7720-16TMs", {"panel_jxq7720-16tms.png", nullptr}, {"icon_jxq7720-16tms.png", nullptr}, PANEL_VARIANT_NONE, 480, 112, kPosJXQ7720_16TMs, 17, "ududsSsSsSsSsSsSn"},
    {49, "JXQ4720-18NT", {"panel_jxq4720-18nt.png", nullptr}, {"icon_jxq4720_jxq4720p_18nt.png", nullptr}, PANEL_VARIANT_NONE, 580, 112, kPosJXQ4720_18NT, 18, "ududududududuuuuss"},
    {50, "JXQ4720-26NT", {"panel_jxq4720-26nt.png", nullptr}, {"icon_jxq4720_jxq4720p_26nt.png", nullptr}, PANEL_VARIANT_NONE, 720, 112, kPosJXQ4720_26NT, 26, "ududududududududududuuuuss"},
    {51, "JXQ4720P-18NT", {"panel_jxq4720p-18nt.png", nullptr}, {"icon_jxq4720_jxq4720p_18nt.png", nullptr}, PANEL_VARIANT_NONE, 580, 112, kPosJXQ4720_18NT, 18, "ududududududuuuuss"},
    {52, "JXQ4720P-26NT", {"panel_jxq4720p-26nt.png", nullptr}, {"icon_jxq4720_jxq4720p_26nt.png", nullptr}, PANEL_VARIANT_NONE, 720, 112, kPosJXQ4720_26NT, 26, "ududududududududududuuuuss"},
    {53, "JXQ4820-30MC", {"panel_jxq4820-30mc.png", nullptr}, {"icon_jxq4820-30mc.png", nullptr}, PANEL_VARIANT_NONE, 760, 112, kPosJXQ4820_30MC, 31, "ududududududududududududssssqqn"},
    {54, "JXQ4822P-30MC", {"panel_jxq4822p-30mc.png", nullptr}, {"icon_jxq4820-30mc.png", nullptr}, PANEL_VARIANT_NONE, 760, 112, kPosJXQ4822P_30MC, 31, "ududududududududududududssssqqn"},
    {55, "JXQ7720-30MC", {"panel_jxq7720-30mc.png", nullptr}, {"icon_jxq4820-30mc.png", nullptr}, PANEL_VARIANT_NONE, 760, 112, kPosJXQ7720_30MC, 31, "ududududududududududududssssqqn"},
    {56, "JXQ7720-30TCs", {"panel_jxq7720-30tcs.png", nullptr}, {"icon_jxq7720-30tcs.png", nullptr}, PANEL_VARIANT_NONE, 760, 112, kPosJXQ7720_30TCs, 31, "ududssssssssssssssssssssssssqqn"},
    {57, "JQZ502", {"panel_jqz502.png", nullptr}, {"icon_jqz502.png", nullptr}, PANEL_VARIANT_NONE, 300, 112, kPosJQZ502, 3, "uab"},
    {58, "JQZ512", {"panel_jqz512.png", "panel_jqz512-B.png"}, {"icon-jqz512.png", "icon-jqz512B.png"}, PANEL_VARIANT_DARK, 300, 112, kPosJQZ512, 3, "uab"},
    {59, "JQZ522", {"panel_jqz522.png", "panel_jqz522-B.png"}, {"icon-jqz512.png", "icon-jqz512B.png"}, PANEL_VARIANT_DARK, 300, 112, kPosJQZ522, 3, "uab"},
    {60, "JQZ602", {"panel_jqz602.png", nullptr}, {"icon_jqz602.png", nullptr}, PANEL_VARIANT_NONE, 300, 112, kPosJQZ602, 3, "uab"},
    {61, "JQZ802", {"panel_jqz802.png", nullptr}, {"icon_jqz802.png", nullptr}, PANEL_VARIANT_NONE, 360, 112, kPosJQZ802, 4, "ddab"},
    {62, "JQZ613", {"jqz613_panel.png", nullptr}, {"icon_jqz502.png", nullptr}, PANEL_VARIANT_NONE, 360, 112, kPosJQZ613, 4, "dabc"},
    {63, "JQZ813", {"panel_jqz813.png", nullptr}, {"icon-jqz512.png", nullptr}, PANEL_VARIANT_NONE, 360, 112, kPosJQZ813, 4, "uabc"},
    {64, "JQZ622", {"panel_jqz622.png", nullptr}, {"icon-jqz512.png", nullptr}, PANEL_VARIANT_NONE, 300, 112, kPosJQZ622, 3, "uab"},
    {65, "JQZ623", {"panel_jqz623.png", "panel_jqz623_6g.png"}, {"icon-jqz512.png", nullptr}, PANEL_VARIANT_6GHZ, 360, 112, kPosJQZ623, 4, "uabc"},
};

// Derived from the array, so a row added above widens the accepted range by itself. With the
// present 65 rows the valid types run from 1 to 65. The cast to int keeps the comparison in
// GetPanelLayout signed.
constexpr int kLayoutCount = int(sizeof(kLayouts) / sizeof(kLayouts[0]));

} // namespace

namespace PortPositions {

// Finds a type's row by direct indexing, without a search. Types of 0 and below and types above
// the row count give null, as type 66 does with the present table. The pointer refers to static
// constant data: callers do not free it, but have to test it for null before use. GetPosPortTable,
// GetPosPortCount and both name functions build on this and do that test themselves.
const stPanelLayout *GetPanelLayout(int modelNameType)
{
    // The rows are in type order from 1, so the type is the index plus one.
    if (modelNameType < 1 || modelNameType > kLayoutCount)
        return nullptr;
    // Type 1 is index 0 and type 65 is index 64. The range test has to come first, as this line
    // would otherwise form an address outside the array.
    const stPanelLayout *layout = &kLayouts[modelNameType - 1];
    // Checks the table against itself: a row that is not in its place gives null instead of
    // another model's panel. If rows 5 and 6 were swapped, index 4 would hold type 6, so both
    // types would come back as unknown while the rest still worked. If a new type were inserted in
    // the middle, each old type from that place on would be unknown.
    return layout->modelNameType == modelNameType ? layout : nullptr;
}

// Gives the x and y pairs of a type as a pointer to the first pair, so table[i][0] is x and
// table[i][1] is y. Port p is at index p - 1: for type 1, port 9 is at index 8, which is (231,
// 32). The order is that of the ports and need not run from left to right; in type 23 index 9 is
// at x 504 and index 10 at x 460. The length is lost in the pointer, so take the limit from
// GetPosPortCount for the same type.
const int (*GetPosPortTable(int modelNameType))[2]
{
    const stPanelLayout *layout = GetPanelLayout(modelNameType);
    // Null goes with a count of 0 from GetPosPortCount, so a loop bounded by that count never
    // touches the pointer.
    return layout ? layout->positions : nullptr;
}

// Tells how many pairs GetPosPortTable offers for the type, and 0 for an unknown one. It is a
// limit for indexing, not the number of ports: types 14, 16 and 17 report 24, since they share a
// table of 24 pairs with types 15 and 19, although their slot strings have eight letters. Code
// that needs the slots of one model has to go by the slot string in its layout.
int GetPosPortCount(int modelNameType)
{
    const stPanelLayout *layout = GetPanelLayout(modelNameType);
    // positionCount must equal the first dimension of the array behind positions. Callers have
    // only this number to stop at, so change both together, in each row that uses the array, when
    // a table grows or shrinks.
    return layout ? layout->positionCount : 0;
}

// Turns a pair of C strings from a layout row into a list of the names that are present. Taking
// the array by reference keeps its length of two in the type, which the range-based for needs; a
// plain pointer parameter would not compile there. The static keyword keeps the helper local to
// this source, as it sits outside the unnamed namespace that holds the tables.
static QStringList namesOf(const char *const (&names)[2])
{
    QStringList list;
    for (const char *name : names) {
        // A null second name means that there is no variant. Without this test QString::fromLatin1
        // would make a null string of it, and the list would carry an empty file name as its
        // second entry.
        if (name)
            list.append(QString::fromLatin1(name));
    }
    // The order of the row is kept, so a variant, if there is one, comes second. Type 58 gives
    // panel_jqz512.png and then panel_jqz512-B.png for the panel.
    return list;
}

// Lists the panel picture file names of a type: two for types 58, 59 and 65, one for the other
// known types, none for an unknown type. The names carry no folder, so the caller has to supply
// it. A picture does not identify a type, as types 1 and 2 use the same file. The coordinates are
// pixels on this picture, so replacing the file by one with another size or arrangement means
// measuring them anew.
QStringList GetPanelPictureNames(int modelNameType)
{
    const stPanelLayout *layout = GetPanelLayout(modelNameType);
    // The list is built afresh on each call. Where a type has two pictures, both go with the same
    // coordinate table, so the ports have to lie at the same pixels in each.
    return layout ? namesOf(layout->panelPictures) : QStringList();
}

// Works as GetPanelPictureNames does, but on the tree icons. The two lists of a type can differ in
// length: type 65 has two panel pictures and a single icon, so test the size before using the
// index of a variant here. Icons are shared between models, such as icon_jxq4610-5g.png by types
// 10 and 11 or icon_jxq4820-16mt.png by types 45 to 47, so an icon cannot be traced back to one
// type.
QStringList GetTreeIconNames(int modelNameType)
{
    const stPanelLayout *layout = GetPanelLayout(modelNameType);
    return layout ? namesOf(layout->treeIcons) : QStringList();
}

// Gives the width and height of a slot from its letter alone, so one letter means one size on
// every panel. A turned kind shares the case group of its upright partner, because turning does
// not swap width and height here. A new slot letter in a layout row needs a case here too, or it
// falls to the default and has no valid size.
QSize GetSlotSize(char slot)
{
    // Upper and lower case are different letters: the slot strings hold both 'u' and 'U', and both
    // 's' and 'S'. Do not change the case of a letter before the call.
    switch (slot) {
    case PANEL_SLOT_RJ45:
    case PANEL_SLOT_RJ45_TURNED:
        // A width of 26 px fits the usual copper column step of 30 px and leaves 4 px between
        // neighbours. The height of 22 px fits rows 24 px apart, as at y 46 and 70 in type 12,
        // with 2 px to spare.
        return QSize(26, 22);
    case PANEL_SLOT_MINI_RJ45:
    case PANEL_SLOT_MINI_RJ45_TURNED:
        return QSize(28, 20);
    // Combo SFP slots take the plain SFP size, so telling the two apart needs the letter, not the
    // size.
    case PANEL_SLOT_SFP:
    case PANEL_SLOT_SFP_TURNED:
    case PANEL_SLOT_COMBO_SFP:
    case PANEL_SLOT_COMBO_SFP_TURNED:
        return QSize(26, 18);
    case PANEL_SLOT_MINI_SFP:
        return QSize(30, 16);
    // This is wider than the usual column step of 30 px, so two such slots cannot sit in
    // neighbouring columns at that step; they need a wider one or have to be placed one above the
    // other.
    case PANEL_SLOT_QSFP:
        return QSize(36, 18);
    // Not a connector, yet sized here as a slot like the others, so code that walks the slots of a
    // layout and wants ports only has to skip this kind.
    case PANEL_SLOT_STACK_NUMBER:
        return QSize(16, 22);
    // The three radio kinds are slots without a connector as well. They share one size, so only
    // the letter tells them apart.
    case PANEL_SLOT_RADIO_24GHZ:
    case PANEL_SLOT_RADIO_5GHZ:
    case PANEL_SLOT_RADIO_THIRD:
        return QSize(44, 22);
    // An unknown letter gives a default-constructed QSize, whose width and height are both -1, so
    // isValid() is false. Callers can test for that before they use the size to draw or place
    // something.
    default:
        return QSize();
    }
}

} // namespace PortPositions
