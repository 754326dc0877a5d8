// SPDX-License-Identifier: MIT
#include "import/CsvGuess.h"

#include "import/ImportText.h"

#include <algorithm>
#include <array>

namespace pursekin::csvguess {

namespace {

/// The header name's words, lower case, separated by anything but letters and digits; " betrag (€) " becomes
/// " betrag € " so that a word or a phrase is found only whole.
std::string headerWords(std::string_view raw)
{
    const std::string lower = lowerUtf8(raw);
    std::string words = " ";
    for (const char c : lower) {
        const bool wordChar = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
        if (wordChar) {
            words += c;
        } else if (words.back() != ' ') {
            words += ' ';
        }
    }
    if (words.back() != ' ') {
        words += ' ';
    }
    return words;
}

bool hasWord(const std::string& words, const std::vector<std::string_view>& list)
{
    return std::any_of(list.begin(), list.end(),
                       [&](std::string_view w) { return words.find(" " + std::string(w) + " ") != std::string::npos; });
}

/// The words that name one role, with the rank they give it.
struct RoleWords
{
    Role role;
    int rank;
    std::vector<std::string_view> words;
};

/// Checked in this order: the first group with a word in the name decides. A balance is named before the money
/// words it holds ("saldo"), debit and credit before the amount, a value date before a date.
const std::array<RoleWords, 10> RoleGroups{{
    {Role::Balance, 0, {"balance", "bal", "saldo", "solde", "kontostand", "saldi", "saldo contabile"}},
    {Role::Debit,
     0,
     {"debit",
      "debits",
      "withdrawal",
      "withdrawals",
      "money out",
      "paid out",
      "soll",
      "ausgang",
      "ausgaben",
      "d\xC3\xA9"
      "bit",
      "d\xC3\xA9"
      "bits",
      "cargo",
      "cargos",
      "af",
      "uscite",
      "addebiti",
      "addebito",
      "d\xC3\xA9"
      "bito",
      "debito",
      "lastschrift",
      "lastschriften",
      "belastung"}},
    {Role::Credit,
     0,
     {"credit",
      "credits",
      "deposit",
      "deposits",
      "money in",
      "paid in",
      "haben",
      "eingang",
      "einnahmen",
      "cr\xC3\xA9"
      "dit",
      "cr\xC3\xA9"
      "dits",
      "abono",
      "abonos",
      "bij",
      "entrate",
      "accrediti",
      "accredito",
      "cr\xC3\xA9"
      "dito",
      "credito",
      "gutschrift",
      "gutschriften"}},
    {Role::Date,
     1,
     {"valuta", "valutadatum", "valutatag", "wertstellung", "wertstellungsdatum", "value date", "value dt", "valuedate",
      "date de valeur", "date valeur", "date val", "fecha valor", "fecha de valor", "f valor", "data valuta",
      "rentedatum", "data valor", "data de valor"}},
    {Role::Date,
     0,
     {"date", "datum", "fecha", "data", "buchungstag", "buchungsdatum", "transactiedatum", "boekdatum", "posted",
      "f operaci\xC3\xB3n", "f operacion", "f contable"}},
    {Role::Amount,
     0,
     {"amount", "betrag", "montant", "importe", "importo", "bedrag", "umsatz", "valor", "value", "sum", "montante",
      "quantia", "valeur"}},
    {Role::Description,
     0,
     {"description", "beschreibung", "libell\xC3\xA9", "libelle", "omschrijving", "concepto", "descripci\xC3\xB3n",
      "descripcion", "descrizione", "causale", "descri\xC3\xA7\xC3\xA3o", "descricao", "hist\xC3\xB3rico", "historico",
      "lan\xC3\xA7"
      "amento",
      "lancamento", "operazione", "op\xC3\xA9ration", "operation"}},
    {Role::Description,
     1,
     {"payee", "merchant", "name", "empf\xC3\xA4nger", "beg\xC3\xBCnstigter", "beguenstigter",
      "zahlungsempf\xC3\xA4nger", "auftraggeber", "naam", "nom", "beneficiario", "beneficiaire",
      "b\xC3\xA9n\xC3\xA9"
      "ficiaire",
      "tegenpartij", "favorecido", "counterparty"}},
    {Role::Description,
     2,
     {"details", "narrative", "verwendungszweck", "memo", "text", "reference", "transaction", "mededelingen",
      "r\xC3\xA9"
      "f\xC3\xA9rence",
      "riferimento", "referencia",
      "refer\xC3\xAA"
      "ncia",
      "particulars"}},
    // Usually the kind of booking ("LASTSCHRIFT"), the description when nothing better is there.
    {Role::Description, 3, {"buchungstext", "type"}},
}};

} // namespace

Role roleOfHeader(const std::string& raw, int& rank)
{
    const std::string name = headerWords(raw);
    for (const RoleWords& group : RoleGroups) {
        if (hasWord(name, group.words)) {
            rank = group.rank;
            return group.role;
        }
    }
    rank = 0;
    return Role::None;
}

} // namespace pursekin::csvguess
