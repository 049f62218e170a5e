{ Writes the compiled help file from a folder of help pages.

  Usage: voltaryx_chm SITE_FOLDER OUTPUT.chm

  The folder holds the pages and pictures and four UTF-8 tables:
    meta.tsv   key<TAB>value: "title" (the window title), "default" (start page)
    toc.tsv    depth<TAB>title<TAB>page: depth 1 a group (page may be empty),
               depth 2 a page inside the last group
    index.tsv  keyword<TAB>page
    map.tsv    context-number<TAB>page
  Every file of the folder except the tables goes into the help file under its
  name relative to the folder. The context map names pages relatively, as
  Windows' help viewer resolves a context number against the file's root. The
  table of contents, the index and the title are written in the code page of
  Simplified Chinese (936, GBK), the help file's language 0x804. }
program voltaryx_chm;

{$mode objfpc}{$H+}

uses
  cwstring, Classes, SysUtils, chmwriter;

const
  LanguageChinesePrc = $0804;
  ChineseCodePage = 936;
  // Font of the contents and the index: name, size in points, character
  // set (134, GB2312_CHARSET), so that they show in Chinese on any Windows.
  NavigationFont = 'SimSun,9,134';
  TocFileName = 'Voltaryx.hhc';
  IndexFileName = 'Voltaryx.hhk';
  TableNames: array[0..3] of String = ('meta.tsv', 'toc.tsv', 'index.tsv', 'map.tsv');

type
  GbkString = type AnsiString(ChineseCodePage);

  { Feeds the site's files to the writer one by one, then the table of
    contents and the index, which the writer takes after the last file. }
  TSiteFeeder = class
    SiteFolder: String;
    Writer: TChmWriter;
    TocStream, IndexStream: TStream;
    function GetFile(const DataName: String; out PathInChm: String; out FileName: String;
      var Stream: TStream): Boolean;
    procedure LastFile(Sender: TObject);
  end;

procedure Fail(const Message: String);
begin
  WriteLn(StdErr, 'voltaryx_chm: ', Message);
  Halt(1);
end;

{ The bytes of UTF-8 `Text` in GBK, unchanged by any later assignment. A
  character that GBK cannot hold stops the build rather than turning into a
  question mark in the help viewer. }
function ToGbk(const Text: RawByteString; const Where: String): RawByteString;
var
  Wide, Back: UnicodeString;
  Utf8: RawByteString;
  Gbk: GbkString;
begin
  Utf8 := Text;
  SetCodePage(Utf8, CP_UTF8, False);
  Wide := UTF8Decode(Utf8);
  Gbk := Wide;
  Back := UnicodeString(Gbk);
  if Back <> Wide then Fail(Where + ': "' + Text + '" has a character outside GBK');
  Result := RawByteString(Gbk);
  SetCodePage(Result, DefaultSystemCodePage, False);
end;

function HtmlEscaped(const Text: String): String;
begin
  Result := StringReplace(Text, '&', '&amp;', [rfReplaceAll]);
  Result := StringReplace(Result, '"', '&quot;', [rfReplaceAll]);
  Result := StringReplace(Result, '<', '&lt;', [rfReplaceAll]);
  Result := StringReplace(Result, '>', '&gt;', [rfReplaceAll]);
end;

{ The rows of a tab-separated table, each as its fields; blank lines are
  skipped and every row must have `Fields` fields. }
function ReadTable(const Folder, Name: String; Fields: Integer): TList;
var
  Lines, Row: TStringList;
  I, Tab: Integer;
  Line: String;
begin
  if not FileExists(Folder + Name) then Fail(Folder + Name + ' is missing');
  Result := TList.Create;
  Lines := TStringList.Create;
  try
    Lines.LoadFromFile(Folder + Name);
    for I := 0 to Lines.Count - 1 do
    begin
      Line := Lines[I];
      if (I = 0) and (Copy(Line, 1, 3) = #$EF#$BB#$BF) then Delete(Line, 1, 3);
      if Trim(Line) = '' then Continue;
      Row := TStringList.Create;
      repeat
        Tab := Pos(#9, Line);
        if Tab = 0 then
        begin
          Row.Add(Line);
          Break;
        end;
        Row.Add(Copy(Line, 1, Tab - 1));
        Delete(Line, 1, Tab);
      until False;
      if Row.Count <> Fields then
        Fail(Format('%s line %d: %d fields, %d expected', [Name, I + 1, Row.Count, Fields]));
      Result.Add(Row);
    end;
  finally
    Lines.Free;
  end;
end;

function Field(Table: TList; RowIndex, Column: Integer): String;
begin
  Result := TStringList(Table[RowIndex])[Column];
end;

function MetaValue(Meta: TList; const Key: String): String;
var
  I: Integer;
begin
  for I := 0 to Meta.Count - 1 do
    if Field(Meta, I, 0) = Key then Exit(Field(Meta, I, 1));
  Fail('meta.tsv has no "' + Key + '"');
  Result := '';
end;

{ A page of the site, possibly with an anchor on it (t124.htm#PowerWorkWR). }
procedure RequirePage(const Folder, Page, Where: String);
var
  FileName: String;
begin
  if (Page = '') or (Pos('..', Page) > 0) or (Page[1] = '/') then Fail(Where + ': bad page name "' + Page + '"');
  FileName := Page;
  if Pos('#', FileName) > 0 then FileName := Copy(FileName, 1, Pos('#', FileName) - 1);
  if (FileName = '') or not FileExists(Folder + FileName) then Fail(Where + ': page ' + Page + ' is not in the site');
end;

function SitemapEntry(const Name, Page: String): String;
begin
  Result := '<LI> <OBJECT type="text/sitemap"><param name="Name" value="' + HtmlEscaped(Name) + '">';
  if Page <> '' then Result := Result + '<param name="Local" value="' + HtmlEscaped(Page) + '">';
  Result := Result + '</OBJECT>' + LineEnding;
end;

function SitemapHead: String;
begin
  Result := '<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML//EN">' + LineEnding +
    '<HTML><HEAD><meta http-equiv="Content-Type" content="text/html; charset=gb2312"></HEAD><BODY>' + LineEnding;
end;

{ The table of contents as a sitemap: groups at depth 1, their pages nested
  below them; a group without pages stands alone. }
function TocSitemap(const Folder: String; Toc: TList): String;
var
  I, Depth: Integer;
  HasGroup, InGroup: Boolean;
  Where: String;
begin
  Result := SitemapHead + '<UL>' + LineEnding;
  HasGroup := False;
  InGroup := False;
  for I := 0 to Toc.Count - 1 do
  begin
    Where := Format('toc.tsv row %d', [I + 1]);
    Depth := StrToIntDef(Field(Toc, I, 0), 0);
    if (Field(Toc, I, 2) <> '') or (Depth = 2) then RequirePage(Folder, Field(Toc, I, 2), Where);
    case Depth of
      1: begin
           if InGroup then Result := Result + '</UL>' + LineEnding;
           InGroup := False;
           HasGroup := True;
         end;
      2: begin
           if not HasGroup then Fail(Where + ': a page before any group');
           if not InGroup then Result := Result + '<UL>' + LineEnding;
           InGroup := True;
         end;
    else
      Fail(Where + ': depth must be 1 or 2');
    end;
    Result := Result + SitemapEntry(Field(Toc, I, 1), Field(Toc, I, 2));
  end;
  if InGroup then Result := Result + '</UL>' + LineEnding;
  Result := Result + '</UL></BODY></HTML>' + LineEnding;
end;

function IndexSitemap(const Folder: String; Index: TList): String;
var
  I: Integer;
begin
  Result := SitemapHead + '<UL>' + LineEnding;
  for I := 0 to Index.Count - 1 do
  begin
    RequirePage(Folder, Field(Index, I, 1), Format('index.tsv row %d', [I + 1]));
    Result := Result + SitemapEntry(Field(Index, I, 0), Field(Index, I, 1));
  end;
  Result := Result + '</UL></BODY></HTML>' + LineEnding;
end;

function TSiteFeeder.GetFile(const DataName: String; out PathInChm: String; out FileName: String;
  var Stream: TStream): Boolean;
var
  Slash: Integer;
begin
  Slash := LastDelimiter('/', DataName);
  PathInChm := '/' + Copy(DataName, 1, Slash);
  FileName := Copy(DataName, Slash + 1, MaxInt);
  TMemoryStream(Stream).LoadFromFile(SiteFolder + DataName);
  Result := False;
end;

procedure TSiteFeeder.LastFile(Sender: TObject);
begin
  Writer.AppendTOC(TocStream);
  Writer.AppendIndex(IndexStream);
end;

procedure ListFiles(const Folder, Prefix: String; Names: TStrings);
var
  Found: TSearchRec;
  I: Integer;
  IsTable: Boolean;
begin
  if FindFirst(Folder + Prefix + '*', faAnyFile, Found) = 0 then
  try
    repeat
      if (Found.Name = '.') or (Found.Name = '..') then Continue;
      if (Found.Attr and faDirectory) <> 0 then
        ListFiles(Folder, Prefix + Found.Name + '/', Names)
      else
      begin
        IsTable := False;
        if Prefix = '' then
          for I := Low(TableNames) to High(TableNames) do
            if Found.Name = TableNames[I] then IsTable := True;
        if not IsTable then Names.Add(Prefix + Found.Name);
      end;
    until FindNext(Found) <> 0;
  finally
    FindClose(Found);
  end;
end;

function StreamOf(const Bytes: RawByteString): TMemoryStream;
begin
  Result := TMemoryStream.Create;
  if Bytes <> '' then Result.WriteBuffer(Bytes[1], Length(Bytes));
  Result.Position := 0;
end;

var
  Folder, Output, DefaultPage, Title: String;
  Meta, Toc, Index, Map: TList;
  Feeder: TSiteFeeder;
  OutStream: TFileStream;
  Writer: TChmWriter;
  TocStream, IndexStream: TMemoryStream;
  Names: TStringList;
  I: Integer;
begin
  if ParamCount <> 2 then Fail('usage: voltaryx_chm SITE_FOLDER OUTPUT.chm');
  Folder := IncludeTrailingPathDelimiter(ParamStr(1));
  Output := ParamStr(2);
  Meta := ReadTable(Folder, 'meta.tsv', 2);
  Toc := ReadTable(Folder, 'toc.tsv', 3);
  Index := ReadTable(Folder, 'index.tsv', 2);
  Map := ReadTable(Folder, 'map.tsv', 2);
  DefaultPage := MetaValue(Meta, 'default');
  RequirePage(Folder, DefaultPage, 'meta.tsv default');

  Names := TStringList.Create;
  ListFiles(Folder, '', Names);
  Names.Sort;
  Feeder := TSiteFeeder.Create;
  Feeder.SiteFolder := Folder;
  TocStream := StreamOf(ToGbk(TocSitemap(Folder, Toc), 'toc.tsv'));
  IndexStream := StreamOf(ToGbk(IndexSitemap(Folder, Index), 'index.tsv'));

  for I := 0 to Map.Count - 1 do
  begin
    if StrToIntDef(Field(Map, I, 0), -1) <= 0 then
      Fail(Format('map.tsv row %d: "%s" is no context number', [I + 1, Field(Map, I, 0)]));
    RequirePage(Folder, Field(Map, I, 1), Format('map.tsv row %d', [I + 1]));
  end;

  Title := ToGbk(MetaValue(Meta, 'title'), 'meta.tsv title');

  // Written under another name first: a file of that name is always whole.
  OutStream := TFileStream.Create(Output + '.partial', fmCreate);
  Writer := TChmWriter.Create(OutStream, True);
  try
    Writer.LocaleID := LanguageChinesePrc;
    Writer.Title := Title;
    Writer.DefaultPage := DefaultPage;
    Writer.DefaultFont := NavigationFont;
    Writer.TOCName := TocFileName;
    Writer.IndexName := IndexFileName;
    Writer.FullTextSearch := True;
    Writer.FilesToCompress.AddStrings(Names);
    Writer.OnGetFileData := @Feeder.GetFile;
    for I := 0 to Map.Count - 1 do
      Writer.AddContext(StrToInt(Field(Map, I, 0)), Field(Map, I, 1));
    Feeder.Writer := Writer;
    Feeder.TocStream := TocStream;
    Feeder.IndexStream := IndexStream;
    Writer.OnLastFile := @Feeder.LastFile;
    Writer.Execute;
  finally
    Writer.Free;
  end;
  if not RenameFile(Output + '.partial', Output) then Fail('cannot write ' + Output);
end.
