// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Small import sources written by the tests themselves: an official list in JSON with our own
// sentences, and figures drawn here.

struct TListStatement
{
    std::string Q;
    bool bTrue = false;
    std::string Img; // "" for none
};

struct TListGroup
{
    std::string Name;
    std::vector<TListStatement> Statements;
};

struct TListChapter
{
    std::string Slug;
    std::vector<TListGroup> Groups;
};

/// The list as JSON, chapters, groups and statements in the order given.
std::string ListJson(const std::vector<TListChapter>& Chapters);

/// A PNG of nWidth x nHeight: a coloured disc, different for each nSeed, on a transparent ground.
std::string DrawnFigure(int nSeed, int nWidth = 120, int nHeight = 90);

/// A list of two chapters over three groups, eight statements, two figures (one used twice),
/// written with its figures into Folder as list.json; returns its path.
std::filesystem::path WriteSmallList(const std::filesystem::path& Folder);

// The explained list: an array of figure groups whose statements carry an official number, an
// explanation in Italian and English and an English translation; sentences of our own.
struct TExplainedStatement
{
    std::string Number; // "" leaves "number" out
    std::string Text;
    bool bTrue = false;
    std::string ExplanationIt, Translation, ExplanationEn;
};

struct TExplainedGroup
{
    int nId = 0;
    std::string Topic;
    std::string Image; // "" leaves "image" out
    std::vector<TExplainedStatement> Statements;
};

/// The explained list as JSON, with a key of its own on each group and statement that a reader must ignore.
std::string ExplainedJson(const std::vector<TExplainedGroup>& Groups);
