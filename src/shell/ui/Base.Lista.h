// The list screen of the newer screens, over an owning list of data objects mirrored into the
// grid: filters at the top, Sair (Esc) always, and only the buttons the descendant handles.
// TbaseLista is the frame; TbaseListaDto<T> adds the usual data logic: the list loaded through
// the table access, Adicionar (Insert) and Editar (F2, double click) opening the record screen
// with the list and the object, Apagar (Delete) asking and deleting with commit or rollback,
// and Imprimir printing the grid's visible columns.
//
// How to derive:
//
//     class TlstMarcasDto : public TbaseListaDto<TMarcasDto>
//     {
//         Q_OBJECT
//     public:
//         TlstMarcasDto()
//         {
//             setWindowTitle(QStringLiteral("Marcas"));
//             Ficha = TFormClass::Of<TfchMarcasDto>();     // a TbaseFichaDto<TMarcasDto>
//         }
//     protected:
//         // only where the rows are not simply all rows of the table:
//         TReturnObjLst<TMarcasDto> Carregar() override { TMarcasBlo b(fConector); return b.SelectAll(); }
//     };
#pragma once

#include "core/ui/DBGridEx.h"
#include "core/ui/UMDI.h"
#include "core/UMensagens.h"
#include "core/uBLO.h"
#include "core/uObjList.h"
#include "core/uObjListModel.h"
#include "shell/ui/Base.Ficha.h"
#include "shell/ui/UBaseForm.h"

#include <QPushButton>

class TbaseLista : public TBaseForm
{
    Q_OBJECT
public:
    explicit TbaseLista(QWidget *parent = nullptr);

    TFormClass Ficha;     // the record screen, for descendants
    TFormClass Relatorio; // a report screen, for descendants
    // The in-memory table the grid shows (set when the screen is shown).
    TObjLstModel *DataSet() const { return fDataSet; }

public slots:
    void BtnOkClick();
    void BtnPrintClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

    QWidget *lgFiltros; // the descendant's filter controls (AddCampo)
    TDBGridEx *cxGrid1;
    TObjLstModel *fDataSet = nullptr;
};

template <class T> class TbaseListaDto : public TbaseLista
{
public:
    explicit TbaseListaDto(QWidget *parent = nullptr) : TbaseLista(parent)
    {
        QObject::connect(BtnAdd, &QPushButton::clicked, this,
                         [this] { Guard("BtnAddClick", [this] { Adicionar(); }); });
        QObject::connect(BtnEdit, &QPushButton::clicked, this, [this] { Guard("BtnEditClick", [this] { Editar(); }); });
        QObject::connect(BtnDelete, &QPushButton::clicked, this,
                         [this] { Guard("BtnDeleteClick", [this] { Apagar(); }); });
        QObject::connect(BtnPrint, &QPushButton::clicked, this, &TbaseLista::BtnPrintClick);
    }

    TConector *fConector = ConexaoCompartilhada();
    TObjLst<T> *Lista() const { return m_lista.get(); }

    // Reads the rows again (a failure shows its message in the error box).
    void Recarregar()
    {
        TReturnObjLst<T> r = Carregar();
        if (r.HasError || !r.Value) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        m_lista = r.Value;
        if (TObjLstModel *m = m_lista->FDMenTable()) {
            ApplyLayout(cxGrid1, m);
        }
    }

protected:
    // The rows: all rows of T's table; override for a query of the screen's own.
    virtual TReturnObjLst<T> Carregar()
    {
        TBLO<T> blo(fConector);
        blo.SetCreateDataSet(true);
        return blo.SelectAll();
    }

    void FormShow() override
    {
        Recarregar();
        TbaseLista::FormShow();
    }

    void Adicionar()
    {
        if (!m_lista || !PodeAgir(BtnAdd)) {
            return;
        }
        Abrir(new T);
    }

    void Editar()
    {
        if (!m_lista || !PodeAgir(BtnEdit) || m_lista->IsEmpty()) {
            return;
        }
        if (T *atual = m_lista->GetObject()) {
            Abrir(atual);
        }
    }

    void Apagar()
    {
        if (!m_lista || !PodeAgir(BtnDelete) || m_lista->IsEmpty()) {
            return;
        }
        T *atual = m_lista->GetObject();
        if (!atual || ShowMessageBox(QStringLiteral("Deseja apagar o registro atual?"), windowTitle(),
                                     MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        // A failed delete undoes only itself (other screens' pending work stays) and leaves the
        // object in the list as it was, not marked deleted.
        std::unique_ptr<T> antes(static_cast<T *>(atual->Clone().release()));
        const bool apagado = ExecutarGravacao(
            fConector,
            [this, atual] {
                TBLO<T> blo(fConector);
                blo.SetDto(atual);
                const TReturnBoolean r = blo.Delete();
                if (r.HasError) {
                    ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
                    return false;
                }
                return true;
            },
            [this, atual, &antes] {
                const qsizetype i = m_lista->IndexOf(atual);
                if (i >= 0) {
                    m_lista->Delete(i);
                    m_lista->Insert(i, antes.release());
                }
            },
            true);
        if (apagado) {
            m_lista->Delete(m_lista->IndexOf(atual));
        }
    }

private:
    void Abrir(T *dto)
    {
        std::unique_ptr<T> novo(m_lista->Contains(dto) ? nullptr : dto);
        // The record screen already open keeps what is being typed there: it only comes to the front.
        if (QWidget *aberta = MDI.FindForm(Ficha.ClassName)) {
            TrazerParaFrente(aberta);
            return;
        }
        QWidget *w = Ficha.Abrir();
        auto *ficha = dynamic_cast<TbaseFichaDto<T> *>(w);
        if (!ficha) {
            return; // the manager said why, or another object is being edited there
        }
        novo.release();
        ficha->Execute(m_lista.get(), dto);
    }

    std::shared_ptr<TObjLst<T>> m_lista;
};
