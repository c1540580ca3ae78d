// The load files of label scales: the products marked for the scale, and the writers of each
// scale maker's file behind one interface. Toledo's "CADASTRO.TXT" is a fixed-width line per
// product, in Windows-1252 with CR LF.
#pragma once

#include "core/Currency.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <vector>

class TConexao;

// The scale file's own names (its sale type is not the sale's TTipoVenda).
namespace UArqProdutos {

// Sale type of a scale product, with its one-character code in the file ("0" to "5").
enum TTipoVenda {
    tvPorPeso = 0,
    tvPorUnidade = 1,
    tvPorPesoEAN13 = 2,
    tvPorPesoGlaciado = 3,
    tvPorPesoDrenado = 4,
    tvPorUnidadeEAN13 = 5
};

class TProduto
{
public:
    qint32 Departamento = 0;
    TTipoVenda TipoVenda = tvPorPeso;
    qint32 ID = 0;
    Currency Preco;
    qint16 Validade = 0;
    QString Descricao1;
    QString Descricao2;
};

// An owning list of scale products, in the order they were added.
class TListaProdutos
{
public:
    void Add(std::unique_ptr<TProduto> produto) { m_itens.push_back(std::move(produto)); }
    int Count() const { return int(m_itens.size()); }
    TProduto *GetObject(int i) const { return m_itens.at(std::size_t(i)).get(); }
    void SetObject(int i, std::unique_ptr<TProduto> produto) { m_itens.at(std::size_t(i)) = std::move(produto); }

private:
    std::vector<std::unique_ptr<TProduto>> m_itens;
};

class IArqProdutos
{
public:
    virtual ~IArqProdutos() = default;
    // Builds the file's lines from the list.
    virtual void SetListaProdutos(const TListaProdutos &Lista) = 0;
    // Writes them into the folder (joined to it whether or not it ends with a separator).
    virtual void Salvar(const QString &Pasta) = 0;
    // The products left out of the lines, one text each (none when all fit).
    virtual QStringList Recusados() const = 0;
};

class AArqProdutos : public IArqProdutos
{
public:
    QStringList Recusados() const override { return m_recusados; }

protected:
    // The file's lines, without their line ends.
    QStringList Arquivo;
    QStringList m_recusados;
};

class TArqProdutosToledo : public AArqProdutos
{
public:
    // One line per product in list order. A product whose code, price, department or shelf
    // life does not fit its field is left out (it would shift the rest of the line and the
    // scale would read a wrong price) and named in Recusados.
    void SetListaProdutos(const TListaProdutos &Lista) override;
    // Raises "Pasta não encontrada." when the folder does not exist; otherwise rewrites
    // "CADASTRO.TXT" there whole.
    void Salvar(const QString &Pasta) override;

    // The line of one product; empty when a field does not fit.
    static QString Linha(const TProduto &p);
    const QStringList &Linhas() const { return Arquivo; }
};

// The scale's writer for a maker ("TOLEDO"); null for a maker without one.
std::unique_ptr<IArqProdutos> CriarArqProdutos(const QString &fabricante);

// The active products marked for the scale ("cargaBalanca" "S"), by key: department 1, sold by
// weight when the unit is "KG" (any case), otherwise by unit.
void LerProdutosBalanca(TConexao &conexao, TListaProdutos &lista);

// A text as one field of a line: "|", CR, LF and every other control character become a blank.
QString TextoDeCampo(const QString &texto);
// The same appended to `linha`, at most `maximo` characters of it (all when negative).
void AcrescentarCampo(QString &linha, const QString &texto, qsizetype maximo = -1);
// Rewrites `arquivo` whole with the lines in Windows-1252, each ended by CR LF (the last one
// too), through a temporary file renamed at the end. Raises with the cause on failure.
void GravarLinhas1252(const QString &arquivo, const QStringList &linhas);

} // namespace UArqProdutos
