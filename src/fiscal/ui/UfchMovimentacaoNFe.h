// The item editor of the note editor: the current row of the shared item dataset, with its
// product (chosen through the stock lookup; a kit on an exit becomes its components, one item
// each), quantities and prices, CFOP of the note's nature and destination, tax codes, stock
// location and additional text. An exit item is checked against the stock inside the saving
// transaction, with the product's stock row locked.
#pragma once

#include "fiscal/RegrasImpostosItem.h"
#include "fiscal/RegrasSeriesItem.h"
#include "shell/ui/UfchBase.h"

#include <QHash>
#include <QList>
#include <memory>

class IFieldBinding;
class QComboBox;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class TProdutoDto;

class TfchMovimentacaoNFe : public TfchBase
{
    Q_OBJECT
public:
    TfchMovimentacaoNFe();
    ~TfchMovimentacaoNFe() override;

    void btnProdutoClick();
    void cbCFOPChange();
    // The list choices into the row, then the item's checks; false after the message.
    bool ValidarItem();
    // The stock check of an exit item; false after the message.
    bool VerificarEstoque();
    void BtnOkItemClick();
    // The tax fields a code list governs, editable as its code allows (the ICMS one also names
    // the Simples Nacional credit).
    void cbCST_ICMSChange();
    void cbCST_IPIChange();
    void cbCST_PISChange();
    void cbCST_COFINSChange();
    // The item's taxes recalculated; false after the error box.
    bool CalcularImpostosItem();
    // The item's serial numbers into the page "Números de Série", shown when there are any.
    void CarregarSeries();
    // The page's numbers checked and recorded with the item, the note's text updated; false
    // after the message (nothing recorded).
    bool GravarSeries();
    QList<RegrasSeriesItem::TSerie> Series() const;
    QTableWidget *grdSeries = nullptr;

    QPushButton *btnProduto;
    TDBEditEx *dbeNome;
    TDBEditEx *dbEdtQtde;
    TDBEditEx *dbEdtValorUn;
    TDBEditEx *DBEdit5; // subtotal
    TDBEditEx *DBEdit6; // discount
    QComboBox *cbCFOP;
    QComboBox *cbOrigem;
    QComboBox *cbCST_ICMS;
    QComboBox *cbCST_IPI;
    QComboBox *cbCST_PIS;
    QComboBox *cbCST_COFINS;
    QComboBox *cbEstoque;
    QComboBox *cbTpOperacao;
    QComboBox *cbTpVeiculo;
    QComboBox *cbEspecieVeiculo;
    QComboBox *cbTpCombustivel;
    QComboBox *cbTpPintura;
    QComboBox *cbCorDENATRAN;
    QTabWidget *pgcPaginas; // vehicles, medicines, fuels, additional text
    TDBEditEx *dbePGLP = nullptr;
    // The vehicle and medicine pages follow the item's kind, the fuel page too.
    void AjustarPaginas();
    void ConfigurarCombustivel();
    // The import fields show for a CFOP beginning with 3.
    void ConfigurarImportacao(const QString &codCfop);

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PostarJunto() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Fills the current row from a product (the lookup's or a kit's component).
    void preencher(const TProdutoDto &p);
    void posicionarListas();
    // The product of an item opened for editing: with wholesale tiers the lookup's (all its
    // tiers), else one built from the item with its unit value as the only price.
    void produtoDoItem();
    QString nota(const char *coluna) const;
    TDBEditEx *campoImposto(const QString &coluna) const;
    void habilitar(char lista, QComboBox *cb);
    void linhaSerie(const QString &numero, bool chk);
    bool m_inserirNumSerie = false;
    RegrasImpostosItem::TNota notaImpostos() const;
    // The leaving rules of the item's fields.
    void saiu(TDBEditEx *e);

    std::unique_ptr<TProdutoDto> Produto;
    bool m_lookupInicial = false;
    QList<TDBEditEx *> m_impostos; // the tax fields, in the order they are asked for
    QHash<TDBEditEx *, IFieldBinding *> m_vinculos; // their bindings, owned by the edits
    QList<TDBEditEx *> m_sairQtde; // the fields whose leaving re-prices by quantity
    QList<TDBEditEx *> m_importacao;
    QList<TDBEditEx *> m_combustivelQtde;
};
