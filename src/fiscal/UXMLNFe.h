// The XML layer of the fiscal documents: an ordered element tree that the builders fill group
// by group, its writer (UTF-8, nothing between tags, escaped, decimals by the field's type,
// empty groups left out, accents removed on request), a reader that refuses what a document of
// ours never holds (a DTD, entities, network access, more than the size cap) and the check of a
// document against the official XSD files of a folder.
#pragma once

#include "core/Currency.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class TNoXML
{
public:
    TNoXML() = default;
    explicit TNoXML(const QString &nome, const QString &texto = {}) : Nome(nome), Texto(texto) {}
    TNoXML(const TNoXML &outro);
    TNoXML &operator=(const TNoXML &outro);
    TNoXML(TNoXML &&) = default;
    TNoXML &operator=(TNoXML &&) = default;

    QString Nome;
    QString Texto; // the value of a field; groups keep it empty
    QList<QPair<QString, QString>> Atributos;

    // A new group at the end; the reference stays valid while this node lives.
    TNoXML &Grupo(const QString &nome);
    // The group of that name, made at the end when there is none yet.
    TNoXML &GrupoUnico(const QString &nome);
    // Appends a copy of a whole subtree (a note inside its batch, a signature).
    TNoXML &Anexar(const TNoXML &no);
    // Fields, appended in call order (the schema's order is the builder's).
    TNoXML &Campo(const QString &nome, const QString &valor);
    TNoXML &Campo(const QString &nome, qint64 valor);
    TNoXML &Campo(const QString &nome, int valor) { return Campo(nome, qint64(valor)); }
    // A decimal with the places of the field's type (CasasDecimais), or with `casas` given.
    TNoXML &Dec(const QString &nome, Currency valor, int casas = -1);
    TNoXML &DecD(const QString &nome, double valor, int casas = -1);
    TNoXML &Atributo(const QString &nome, const QString &valor);
    QString ValorAtributo(const QString &nome) const;

    // Children by name; a path is names joined by "/".
    const TNoXML *Filho(const QString &caminho) const;
    TNoXML *Filho(const QString &caminho);
    QList<const TNoXML *> Filhos(const QString &nome) const;
    const std::vector<std::unique_ptr<TNoXML>> &TodosFilhos() const { return m_filhos; }
    // The text of the field at the path; empty when it is missing.
    QString Valor(const QString &caminho) const;
    // Sets the text of the field of that name; when there is none, the field is made right
    // after the field `anterior` (at the end when that is missing too).
    void Definir(const QString &nome, const QString &valor, const QString &anterior);
    // Removes the children of that name.
    void Remover(const QString &nome);
    bool Vazio() const;

private:
    std::vector<std::unique_ptr<TNoXML>> m_filhos;
};

// Places written for a decimal field of the national layout, by its name: 2 for values,
// 4 for quantities and rates, 10 for unit prices, 3 for weights.
int CasasDecimais(const QString &campo);

struct TOpcoesGravacaoXML
{
    bool RemoverAcentos = false;
    bool Declaracao = true; // the <?xml ...?> line
};

QByteArray GravarXML(const TNoXML &raiz, const TOpcoesGravacaoXML &opcoes = {});
// A field's text as the writer puts it in the file (trimmed, line breaks as spaces, accents
// removed when asked): what a text read back from a written document is compared with.
QString TextoGravadoXML(const QString &texto, bool removerAcentos);

// The most a document file or answer may hold; more is refused unread.
constexpr qsizetype TamanhoMaximoXML = 16 * 1024 * 1024;

// Reads a document; nullopt with the reason in `erro` for text that is not well formed, is
// larger than the cap, or holds a DTD or an entity declaration.
std::optional<TNoXML> LerXML(const QByteArray &xml, QString *erro = nullptr);
std::optional<TNoXML> LerArquivoXMLNFe(const QString &arquivo, QString *erro = nullptr);

// The official schema files of a folder, each parsed once per run (no network: imports and
// includes are read from the folder).
class TValidadorSchemaNFe
{
public:
    // True when `xml` is valid against `pasta`/`arquivoXsd`; else the errors, one a line.
    static bool Validar(const QByteArray &xml, const QString &pasta, const QString &arquivoXsd, QStringList &erros);
};
