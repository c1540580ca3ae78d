// The pet history window ("Histórico"): every sale item of one pet in a period, optionally of one
// service, and from a consultation's or a hospitalisation's row its record for viewing.
#pragma once

#include "core/uBLO.h"
#include "shell/ui/UBaseForm.h"

#include <QDate>
#include <functional>

class QLabel;
class QStandardItemModel;
class TButtonEditEx;
class TDBGridEx;
class TDateEditEx;
class TlstAuxiliar;

class TfrmHistorico : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfrmHistorico(QWidget *parent = nullptr);

    TConector *fConector = ConexaoCompartilhada();

    // Today for the starting week; the machine's unless a test sets it.
    static inline std::function<QDate()> Hoje;
    // How the searches are run: exec() unless a test answers them.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;
    // Opens a hospitalisation read-only by its sale item's key; set by the program's table of
    // screens where the hospitalisation record is built. Unset, a hospitalisation row does nothing.
    static inline std::function<void(qint64 aIdVendaItem)> AbrirInternacaoPorItem;

    void CarregarHistorico();
    void AbrirRegistro();
    void AbrirConsulta();
    void AbrirInternacao();
    void edtPetPropertiesButtonClick();
    void edtServicoPropertiesButtonClick();

    // The columns of the rows shown, in order.
    enum TColuna {
        colIdVenda,
        colDataHora,
        colStatus,
        colCliente,
        colPet,
        colServico,
        colFuncionario,
        colObservacoes,
        colIDVendaItem,
        colTipoProd,
        colContagem
    };
    QStandardItemModel *fdmHistorico;

    TDateEditEx *dtpInicio;
    TDateEditEx *dtpFim;
    TButtonEditEx *edtPet;
    TButtonEditEx *edtServico;
    TDBGridEx *cxGrid1;
    QPushButton *BtnPrint;
    QPushButton *BtnSair;

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    bool Pesquisar(const QString &aTitulo, const QStringList &aSql, const QStringList &aOcultar, TButtonEditEx *aEdit);
    qint64 ItemAtual(int aColuna) const;
};
