// The records of a store-transfer file: the two parties, the header line ("C") and the item
// lines ("I"), each field held as the text it has in the file, with the checks of its setters.
// The promissory note has a record called TPessoa too: these live in their unit's namespace.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace uTransferenciaEntreLojas_DTL {

// A party of the transfer: the sending or the receiving store.
class TPessoa
{
public:
    QString CNPJ() const { return fCNPJ; }
    // Trimmed, punctuation and symbols removed, letters in upper case (the alphanumeric CNPJ),
    // then checked: raises EParamError "CNPJ inválido".
    void SetCNPJ(const QString &valor);
    QString Nome() const { return fNome; }
    void SetNome(const QString &valor); // its first 45 characters
    QString CodigoCidade() const { return fCodigoCidade; }
    // Trimmed; exactly 7 characters, else "Tamanho inválido do código da cidade".
    void SetCodigoCidade(const QString &valor);

    // The held texts (LerLinha fills them unchecked).
    QString fCNPJ, fNome, fCodigoCidade;
};

// The header line: 12 fields.
class TCabecalho
{
public:
    qint64 ID() const; // 0 when the text is not a number
    void SetID(qint64 valor);
    QDate Data() const;               // read with the mask "yyyy-mm-dd"; EConvertError otherwise
    void SetData(const QDate &valor); // "Data de emissão inválida" for an impossible date
    QTime Hora() const;               // hours and minutes of the text, seconds 0
    void SetHora(const QTime &valor); // "Hora da emissão inválida"
    TPessoa &Emitente() { return fEmitente; }
    const TPessoa &Emitente() const { return fEmitente; }
    TPessoa &Destinatario() { return fDestinatario; }
    const TPessoa &Destinatario() const { return fDestinatario; }
    Currency ValorTotal() const;
    void SetValorTotal(Currency valor); // below 0: "O valor deve ser maior ou igual a zero"
    QString Observacoes() const { return fObservacoes; }
    void SetObservacoes(const QString &valor) { fObservacoes = valor; }

    // "C" and fields 2 to 12 joined by "|"; "|", CR and LF inside a text become a blank so that
    // the line reads back whole.
    QString ToString() const;
    // Fields 2 to 12 by position, unchecked (the kind is not looked at).
    void LerLinha(const QString &Linha);

    QString fID, fData, fHora, fValorTotal, fObservacoes;
    TPessoa fEmitente, fDestinatario;
};

// One item line: 8 fields.
class TItem
{
public:
    int Item() const;
    void SetItem(int valor);
    qint64 IdProduto() const;
    void SetIdProduto(qint64 valor);
    QString Nome() const { return fNome; }
    void SetNome(const QString &valor); // its first 45 characters
    QString Unidade() const { return fUnidade; }
    void SetUnidade(const QString &valor) { fUnidade = valor; }
    Currency Quantidade() const;
    void SetQuantidade(Currency valor); // "A quantidade deve ser maior ou igual a zero"
    Currency ValorCompra() const;
    void SetValorCompra(Currency valor); // "O valor de compra deve ser maior ou igual a zero"
    Currency ValorVenda() const;
    void SetValorVenda(Currency valor); // "O valor de venda deve ser maior ou igual a zero"

    QString ToString() const;
    void LerLinha(const QString &Linha);

    QString fItem, fIdProduto, fNome, fUnidade, fQuantidade, fValorCompra, fValorVenda;
};

// An owning list of items, in file order.
class TListaItens
{
public:
    TItem *Add(std::unique_ptr<TItem> item);
    TItem *Add(); // a new empty item at the end
    int Count() const { return int(m_itens.size()); }
    TItem &operator[](int i) { return *m_itens.at(size_t(i)); }
    const TItem &operator[](int i) const { return *m_itens.at(size_t(i)); }
    void Put(int i, std::unique_ptr<TItem> item) { m_itens.at(size_t(i)) = std::move(item); }
    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<TItem>> m_itens;
};

// A number as the file writes it: two decimals and a point, whatever the locale.
QString FormatarNumero(Currency valor);
// The same text read back (0 when it is no number).
Currency LerNumero(const QString &texto);

} // namespace uTransferenciaEntreLojas_DTL
