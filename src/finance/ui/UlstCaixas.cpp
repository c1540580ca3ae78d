#include "finance/ui/UlstCaixas.h"

#include "core/UDataSet.h"
#include "core/ui/DBGridEx.h"
#include "database/UDM1.h"
#include "finance/ui/CadastrosFinanceiro.h"
#include "finance/ui/UfchCaixas.h"
#include "finance/ui/UfrmOperadorCaixa.h"

#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TDataSet *UlstCaixas_Query()
{
    return DM1 ? DM1->zqCaixas : nullptr;
}

} // namespace

void RegistrarDireitosCaixas()
{
    CadastrosFinanceiro_Direitos(QStringLiteral("lstCaixas"), QStringLiteral("fchCaixas"), QStringLiteral("Caixas"));
}

TlstCaixas::TlstCaixas()
{
    setWindowTitle(QStringLiteral("Lista de Caixas"));
    SetZQMestre(UlstCaixas_Query());
    Ficha = TFormClass::Of<TfchCaixas>();
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    Acessoaocaixa1 = MainMenu1->addAction(QStringLiteral("Acesso ao caixa"));
    Acessoaocaixa1->setObjectName(QStringLiteral("Acessoaocaixa1"));
    if (m_layout) {
        m_layout->setMenuBar(MainMenu1);
    }
    connect(Acessoaocaixa1, &QAction::triggered, this, &TlstCaixas::Acessoaocaixa1Click);
    connect(BtnLocalizar, &QPushButton::clicked, this, &TlstCaixas::BtnLocalizarClick);
}

void TlstCaixas::FormShow()
{
    TlstBase::FormShow();
    Guard("FormShow", [this] {
        TDataSet *q = ZQMestre();
        if (!q) {
            return;
        }
        if (!q->Active()) {
            q->Open();
        }
        TfchCaixas::Rotular(q);
        SetZQMestre(q); // the grid's columns again, now with their captions
    });
}

void TlstCaixas::BtnLocalizarClick()
{
    Guard("BtnLocalizarClick", [this] {
        const QStringList sql = {
            QStringLiteral("SELECT idCaixa AS `ID`, tipo AS `Tipo`, descricao AS `Descrição`, agencia AS `Agência`,"),
            QStringLiteral("  conta AS `Conta`, codigoCedente AS `Cedente`, convenio AS `Convênio`,"),
            QStringLiteral("  carteira AS `Carteira`, aceite AS `Aceite`, vCusto AS `Custo`, obsDoBoleto AS `OBS`"),
            QStringLiteral("FROM caixas"),
            QStringLiteral("WHERE (idCaixa LIKE '%%' OR tipo LIKE '%%' OR descricao LIKE '%%' OR agencia LIKE '%%'"),
            QStringLiteral("  OR conta LIKE '%%' OR codigoCedente LIKE '%%' OR convenio LIKE '%%' OR carteira LIKE '%%'"),
            QStringLiteral("  OR aceite LIKE '%%' OR vCusto LIKE '%%' OR obsDoBoleto LIKE '%%')"),
            QStringLiteral("ORDER BY idCaixa")};
        CadastrosFinanceiro_Buscar(this, ZQMestre(), cxGrid1, sql, QStringLiteral("ID"), QStringLiteral("idCaixa"),
                                   ExecutarBusca);
    });
}

void TlstCaixas::Acessoaocaixa1Click()
{
    Guard("Acessoaocaixa1Click", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Active() || q->IsEmpty() || !q->Connection()) {
            return;
        }
        const QModelIndex atual = cxGrid1->currentIndex();
        if (atual.isValid() && atual.row() + 1 != q->RecNo()) {
            q->SetRecNo(atual.row() + 1);
        }
        TfrmOperadorCaixa dlg(*q->Connection(), q->FieldByName(QStringLiteral("idCaixa"))->AsInteger(),
                              q->FieldByName(QStringLiteral("descricao"))->AsString(), this);
        if (ExecutarAcesso) {
            ExecutarAcesso(dlg);
        } else {
            dlg.exec();
        }
    });
}
