// Importing the notes of an NF-e text file (the TXT layout, several notes one after the other)
// as movements being assembled: a reader of the layout's records into a plain note, and the
// importer that creates what the notes name and the program lacks (nature, AIDF, recipient,
// carrier, products), links the CFOPs to the nature and writes each note through the movement
// writer. Nothing is committed here; an import that stops with an error undoes what it wrote.
#pragma once

#include "core/uReturnCustom.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TConexao;

namespace uBloMovimentacao {
class TMovimentacaoBlo;
}

// One record of the layout: its tag and its fields by name (fields past the last one the line
// carries are absent).
struct TRegistroTxt
{
    QString Tag;
    QHash<QString, QString> Campos;
    QString operator[](const QString &nome) const { return Campos.value(nome); }
    bool Tem() const { return !Tag.isEmpty(); }
};

struct TItemTxt
{
    TRegistroTxt H, I, Cest, Di, Adicao, Veiculo, Icms, IcmsUfDest, Ipi, IpiCst, IpiTrib, II, Pis, Cofins;
};

struct TReferenciaTxt
{
    QString RefNFe;
    TRegistroTxt RefNF;  // BA03
    TRegistroTxt RefECF; // BA20
};

// A note as the file gives it.
struct TNotaTxt
{
    TRegistroTxt A, B, EmitCnpj, Dest, DestDoc, DestEnder, Transp, Transporta, TranspDoc, Veiculo, Total;
    QList<TRegistroTxt> Volumes;
    QList<TReferenciaTxt> Referencias;
    QList<TItemTxt> Itens;
    QString Chave() const; // the digits of A's Id
};

// Reads one note's lines (the first being its "A|" line; `primeiraLinha` is its line number in
// the file). False with "Linha <n>: ..." in `erro` for an unknown record, a line with fewer
// fields than its record has, a number or a date that does not parse, or a note without its
// "B" record.
bool LerNotaTxt(const QStringList &linhas, int primeiraLinha, TNotaTxt &nota, QString &erro);

class TImportarNFe
{
public:
    // The biggest file read (20 MB).
    static constexpr qint64 TamanhoMaximo = 20 * 1024 * 1024;

    explicit TImportarNFe(TConexao *conexao);
    ~TImportarNFe();
    TImportarNFe(const TImportarNFe &) = delete;
    TImportarNFe &operator=(const TImportarNFe &) = delete;

    // Imports the file into `result` ("Notas importadas:" and a line per note imported). A
    // missing file, a file too big or another extension than ".txt" give HasError; an error
    // raised on the way undoes everything written and is raised again as
    // "TImportarNFe.Importar " and its message.
    void Importar(const QString &arquivo, TReturnBoolean &result);
    void Clear();
    // The notes skipped (unreadable, already imported, refused by the writer) with the reason.
    QStringList Ignoradas() const { return fIgnoradas; }

private:
    TReturnBoolean ImportarNota(const QStringList &linhas, int primeiraLinha);
    int LocalizarNatureza(const TNotaTxt &n);
    void LocalizarAidf(const TNotaTxt &n);
    int LocalizarPessoa(const TNotaTxt &n, bool saida);
    int LocalizarTransportador(const TNotaTxt &n);
    qint64 LocalizarProduto(const TItemTxt &item, bool saida);
    void VincularCfopNatureza(const QString &cfop, int idNatOp);

    TConexao *fConexao;
    std::unique_ptr<uBloMovimentacao::TMovimentacaoBlo> fBlo;
    QStringList fIgnoradas;
};
