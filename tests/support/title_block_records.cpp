#include "tests/support/title_block_records.h"

#include "common/automation/cad_model.h"
#include "tests/support/fake_platform.h"

namespace titleblock {

namespace {

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string RecordLine(const std::string& id, std::int32_t type, const std::string& sheet, const std::string& value) {
  return Quoted(id) + "," + std::to_string(type) + "," + Quoted(sheet) + "," + Quoted(value) + "\r\n";
}

std::string RecordLine(const TitleBlockRecord& record) {
  return RecordLine(record.id, record.type, record.sheet_name, record.value);
}

std::vector<TitleBlockRecord> TitleBlockRecordsOf(const cadsim::Drawing& drawing) {
  std::vector<TitleBlockRecord> records;
  for (const cadsim::Sheet& sheet : drawing.sheets) {
    for (const cadsim::TextBox& box : sheet.text_boxes) records.push_back({box.id, TypeTextBox, sheet.name, box.text});
    for (const cadsim::SingleText& single : sheet.single_texts)
      records.push_back({single.id, TypeSingleText, sheet.name, single.text});
    for (const cadsim::TripleText& triple : sheet.triple_texts)
      records.push_back({triple.id, TypeTripleText, sheet.name,
                         EncodeTripleValue(triple.texts[0], triple.texts[1], triple.texts[2])});
  }
  return records;
}

std::string TitleBlockFileWith(const std::vector<TitleBlockRecord>& records) {
  const std::string path = "Schriftfeld.xls";
  MemoryFileSystem files;
  TitleBlockWriter writer{files};
  writer.Open(path);
  writer.WriteHeader();
  for (const TitleBlockRecord& record : records) writer.WriteRecord(record);
  writer.Close();
  return files.files.at(path);
}

std::vector<TitleBlockRecord> ReadBack(FileSystem& files, const std::string& path) {
  TitleBlockReader reader(files);
  reader.Open(path);
  std::string scratch;
  if (reader.AtHeader()) reader.ReadTextFields(scratch, scratch, scratch, scratch);
  std::vector<TitleBlockRecord> records;
  while (!reader.AtEnd()) reader.ReadRecord(records.emplace_back());
  reader.Close();
  return records;
}

}  // namespace titleblock
